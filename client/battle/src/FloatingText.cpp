/*
 * Makes a text rise from its starting height, fade near the end and then remove itself. Start
 * records the height and schedules the removal, and Update derives the position from the age each
 * frame, so rounding errors do not build up in the height.
 */
#include "client/battle/FloatingText.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace velmora {

namespace {

// UI texts are placed by their anchored position, world ones by their local position.
float Height(engine::Transform& t) {
  if (auto* rect = dynamic_cast<engine::RectTransform*>(&t)) return rect->anchoredPosition().y;
  return t.localPosition().y;
}
void SetHeight(engine::Transform& t, float y) {
  if (auto* rect = dynamic_cast<engine::RectTransform*>(&t)) {
    rect->SetAnchoredPosition({rect->anchoredPosition().x, y});
    return;
  }
  engine::Vector3 at = t.localPosition();
  at.y = y;
  t.SetLocalPosition(at);
}

}  // namespace

void FloatingText::Start() {
  startY_ = Height(transform());
  engine::Object::Destroy(&gameObject(), lifetime);
}

void FloatingText::Update() {
  age_ += engine::Time::deltaTime();
  const float t = std::clamp(age_ / lifetime, 0.f, 1.f);
  SetHeight(transform(), startY_ + rise * t);
  // The fade takes the last 40 percent of the lifetime: at t 0.8 the alpha is 0.5. An object
  // without a UI text rises without fading.
  if (auto* text = GetComponent<engine::ui::Text>(); text != nullptr && t > 0.6f)
    text->color.a = std::max(0.f, 1.f - (t - 0.6f) / 0.4f);
}

void FloatingText::Reflect(engine::TypeBuilder& t) {
  t.Field("lifetime", &FloatingText::lifetime).Field("rise", &FloatingText::rise);
}

}  // namespace velmora
