#pragma once
// The message window: shows a text and closes itself TimeToClose seconds after it becomes
// visible, or when tapped — unless its CancelButton is shown, which makes it a question that
// stays until the player answers with its buttons.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace velmora {

class SystemMessage : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Msg;
  engine::Ref<engine::GameObject> CancelButton;  // may be absent
  float TimeToClose = 2;

  void ShowMessage(const std::string& msg);
  void HideOnClick();

  void OnEnable() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  // No cancel button, or a hidden one.
  bool ClosesByItself() const;
  engine::Routine CloseLater();
};

}  // namespace velmora
