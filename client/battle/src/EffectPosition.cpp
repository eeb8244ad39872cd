/*
 * Places an effect at a figure's horizontal position and at a fixed height picked by body part. A
 * missing figure is logged and recorded as an exception without being thrown, and the effect stays
 * where it was.
 */
#include "client/battle/EffectPosition.h"

#include <stdexcept>
#include <string>

#include "base/CrashLog.h"
#include "base/Log.h"
#include "engine/core/GameObject.h"

namespace velmora {

void EffectPosition::SetPosition(engine::GameObject* figure) {
  if (figure == nullptr) {
    const std::string what = "Parent effects: " + gameObject().name();
    base::log::Error("{}", what);
    base::CrashLog::RecordException(std::runtime_error(what));
    return;
  }
  const engine::Vector3 at = figure->transform().position();
  // The figure's own height is not used: one at x 3 with HEAD puts the effect at (3, 1.1, 0). Any
  // other value keeps the Position already stored in the field.
  switch (PartOfBody) {
    case PartOfBody::HEAD:
      Position = {at.x, 1.1f, 0};
      break;
    case PartOfBody::CHEST:
      Position = {at.x, -0.5f, 0};
      break;
    case PartOfBody::LEGS:
      Position = {at.x, -1.1f, 0};
      break;
    default:
      break;
  }
  transform().SetPosition(Position);
}

void EffectPosition::Reflect(engine::TypeBuilder& t) {
  t.Field("Position", &EffectPosition::Position).Field("PartOfBody", &EffectPosition::PartOfBody);
  t.Method("SetPosition", &EffectPosition::SetPosition);
}

}  // namespace velmora
