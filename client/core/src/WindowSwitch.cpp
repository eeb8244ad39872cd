/*
 * Lets scene handlers switch this component's own game object on and off through two methods
 * reflected by name.
 */
#include "client/core/WindowSwitch.h"

#include "engine/core/GameObject.h"

namespace velmora {

void WindowSwitch::Show() {
  gameObject().SetActive(true);
}

void WindowSwitch::Hide() {
  gameObject().SetActive(false);
}

void WindowSwitch::Reflect(engine::TypeBuilder& t) {
  t.Method("Show", &WindowSwitch::Show);
  t.Method("Hide", &WindowSwitch::Hide);
}

}  // namespace velmora
