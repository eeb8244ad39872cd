/*
 * Looks the animation up when manager is empty and keeps it for later shows; while none is found,
 * showing the window plays nothing.
 */
#include "client/presentation/AnimationUI.h"

#include "engine/core/GameObject.h"

namespace velmora {

void AnimationUI::OnEnable() {
  if (manager.get() == nullptr) manager = GetComponent<engine::ui::UiAnimation>();
  if (engine::ui::UiAnimation* animation = manager.get()) animation->PlayShow();
}

void AnimationUI::Reflect(engine::TypeBuilder& t) {
  t.Field("manager", &AnimationUI::manager);
}

}  // namespace velmora
