#pragma once
// TutorialPanel: the panel of tip pages of one screen. SetUp fills it with the screen's pages
// (translated title and body keys, in order); the next and back buttons page through them and
// show themselves only where there is a page to go to. Each time the panel is shown or hidden it
// writes the seen mark "Tutorial_" + sceneName := 1; the one that counts is the mark written
// when the player closes it (or it is removed), since it is shown before SetUp names the screen.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace velmora {

class TutorialPanel : public engine::Component {
 public:
  struct PageKeys {
    const char* title;
    const char* body;
  };
  // The pages of a screen with tips, in order; null for any other screen.
  static const std::vector<PageKeys>* PagesOf(std::string_view sceneName);

  std::string sceneName;
  engine::Ref<engine::ui::Text> Title;
  engine::Ref<engine::ui::Text> Body;
  engine::Ref<engine::GameObject> NextButton;
  engine::Ref<engine::GameObject> PrevButton;
  int currentIndex = 0;
  // Translated title → translated body, in page order. A list rather than a map keyed by the
  // title, so two pages whose titles translate alike both stay.
  std::vector<std::pair<std::string, std::string>> Tips;

  void SetUp(const std::string& name);
  void SetTips(const std::string& name);
  void SetText(int index);
  void PressNext(bool next);
  void Save();
  // Bound to the panel's close button.
  void Close();

  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void ShowButtons();
};

}  // namespace velmora
