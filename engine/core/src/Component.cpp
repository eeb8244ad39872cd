#include "engine/core/Component.h"

#include "World.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
  return gameObject_->transform();
}
const std::string& Component::name() const {
  return gameObject_->name();
}
const std::string& Component::tag() const {
  return gameObject_->tag();
}
bool Component::CompareTag(std::string_view tag) const {
  return gameObject_->CompareTag(tag);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (gameObject_->transform_ == this) return;  // a Transform is always on
  World* world = gameObject_->world_;
  if (!world || !gameObject_->activeInHierarchy() || destroying_) return;
  if (enabled) {
    world->AwakeComponent(*this);
    if (enabled_) world->EnableComponent(*this);
  } else {
    world->DisableComponent(*this);
  }
}

Coroutine Component::StartCoroutine(Routine routine) {
  World* world = gameObject_->world_;
  if (!world || !isActiveAndEnabled() || destroying_) {
    log::Warning("StartCoroutine: {} on '{}' is not active and enabled; the routine does not run",
                 typeInfo_ ? typeInfo_->name() : "component", gameObject_->path());
    return {};
  }
  return world->routines.Start(*this, std::move(routine));
}

void Component::StopCoroutine(const Coroutine& routine) {
  auto entry = routine.entry_.lock();
  if (!entry || entry->owner != this) return;
  if (World* world = gameObject_->world_) world->routines.Stop(*entry);
}

void Component::StopAllCoroutines() {
  if (World* world = gameObject_->world_) world->routines.StopAll(*this);
}

void Component::SendMessage(std::string_view method, const Arg& arg) const {
  gameObject_->SendMessage(method, arg);
}

void Component::SendMessageUpwards(std::string_view method, const Arg& arg) const {
  gameObject_->SendMessageUpwards(method, arg);
}

}  // namespace engine
