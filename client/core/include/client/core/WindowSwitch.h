#pragma once
// Shows or hides its own object: what the screens' buttons bind to for opening and closing a
// window (the registration form, dialogs).
#include "engine/core/Component.h"

namespace velmora {

class WindowSwitch : public engine::Component {
 public:
  void Show();
  void Hide();
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
