#pragma once
// SnapScroollBase: a carousel of pages, the content of a scroll view. When the screen starts it
// makes `panCount` copies of the page template under its object, a template width and
// `panOffset` apart; each physics step the page nearest the middle grows (up to the largest page
// scale, 1 here) and, once the player's hand is off and the fling is slower than 400, the content
// glides until that page stands in the middle. It also pages one by one (its arrow buttons, the
// Left and Right keys) and brings the page of a button reached with Tab to the middle.
// SnapScrollScript is the skin carousel built on it. Main thread only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/ScrollRect.h"

namespace velmora {

class SnapScroollBase : public engine::Component {
 public:
  engine::Ref<engine::GameObject> page;  // the page template
  engine::Ref<engine::ui::ScrollRect> scrollRect;
  int panOffset = 40;
  float snapSpeed = 10, scaleOffset = 1, scaleSpeed = 10;
  int panCount = 0, selectedPanID = 0;
  bool isScrolling = false, IsLoaded = false;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  // Bound to the scroll view's drag start (true) and end (false).
  void Scrolling(bool scroll);
  void Next();
  void Previous();
  // The content offset that centres each page.
  const std::vector<float>& pansPos() const { return pansPos_; }
  static void Reflect(engine::TypeBuilder& t);

 protected:
  // The largest scale of the page in the middle, before the 0.3 every page gets on top.
  virtual float LargestScale() const { return 1.f; }
  // A new shown page from the template, named `name`, placed after the pages made so far; null
  // without a template.
  engine::GameObject* AddPage(const std::string& name);
  // The pages are made: the carousel starts moving.
  void Loaded() { IsLoaded = true; }

 private:
  void PageTo(int page);

  std::vector<engine::Ref<engine::GameObject>> pages_;
  std::vector<float> pansPos_;
  int pageTarget_ = -1;  // the page asked for by the keyboard or an arrow; -1: the nearest
  const engine::GameObject* lastFocus_ = nullptr;
};

}  // namespace velmora
