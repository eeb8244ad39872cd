#pragma once
// The small dialog in which the game-services and social-network test providers ask for the
// test player to sign in as. While it exists it is the services' player prompt.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace velmora {

class TestPlayerDialog : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Window;
  engine::Ref<engine::ui::Text> Title;
  engine::Ref<engine::ui::InputField> PlayerName;

  void Confirm();
  void Cancel();

  void Awake() override;
  void OnDestroy() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void Ask(const std::string& title, std::function<void(std::optional<std::string>)> answer);
  void Answer(std::optional<std::string> name);
  std::function<void(std::optional<std::string>)> pending_;
};

}  // namespace velmora
