/*
 * Forwards a component's calls to its GameObject and, through that, to the World that runs pumps,
 * coroutines and the awake, enable and disable steps. Either link may be null: AddPump then
 * throws, StartCoroutine warns and returns an empty handle, and the stop and remove calls return
 * quietly.
 */
#include "engine/core/Component.h"

#include "World.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace engine {

Component::~Component() = default;

int Component::AddPump(std::function<void()> pump) {
  World* world = gameObject_ ? gameObject_->world_ : nullptr;
  if (!world) detail::ThrowMissing("a component that is not on an object of a running engine");
  return world->AddPump(std::move(pump), this);
}

void Component::RemovePump(int id) {
  if (World* world = gameObject_ ? gameObject_->world_ : nullptr) world->RemovePump(id);
}

Transform& Component::transform() const {
  return gameObject().transform();
}
const std::string& Component::name() const {
  return gameObject().name();
}
const std::string& Component::tag() const {
  return gameObject().tag();
}
bool Component::CompareTag(std::string_view tag) const {
  return gameObject().CompareTag(tag);
}

const TypeInfo& Component::typeInfo() const {
  return typeInfo_ ? *typeInfo_ : TypeInfo::Unregistered();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!gameObject_ || gameObject_->transform_ == this) return;  // a Transform is always on
  World* world = gameObject_->world_;
  // On an inactive object, or one without a world, only the flag changes and no enable or disable
  // step runs.
  if (!world || !gameObject_->activeInHierarchy() || destroying_) return;
  if (enabled) {
    world->AwakeComponent(*this);
    // The flag is read again because it may have changed during AwakeComponent, for example
    // through a nested SetEnabled(false).
    if (enabled_) world->EnableComponent(*this);
  } else {
    world->DisableComponent(*this);
  }
}

Coroutine Component::StartCoroutine(Routine routine) {
  World* world = gameObject_ ? gameObject_->world_ : nullptr;
  if (!world || !isActiveAndEnabled() || destroying_) {
    log::Warning("StartCoroutine: {} on '{}' is not active and enabled; the routine does not run",
                 typeInfo().name(), gameObject_ ? gameObject_->path() : "no object");
    return {};
  }
  return world->routines.Start(*this, std::move(routine));
}

void Component::StopCoroutine(const Coroutine& routine) {
  auto entry = routine.entry_.lock();
  // A handle whose entry has expired is ignored, and so is one started by another component, so a
  // component can stop only its own routines.
  if (!entry || entry->owner != this || !gameObject_) return;
  if (World* world = gameObject_->world_) world->routines.Stop(*entry);
}

void Component::StopAllCoroutines() {
  if (!gameObject_) return;
  if (World* world = gameObject_->world_) world->routines.StopAll(*this);
}

void Component::SendMessage(std::string_view method, const Arg& arg) const {
  gameObject().SendMessage(method, arg);
}

void Component::SendMessageUpwards(std::string_view method, const Arg& arg) const {
  gameObject().SendMessageUpwards(method, arg);
}

}  // namespace engine
