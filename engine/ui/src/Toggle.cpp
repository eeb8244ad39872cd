/*
 * Implements an on/off widget and a group that lets one member at a time be on. A toggle joins its
 * group when enabled and leaves it when disabled; switching it on makes the group switch the
 * others off. The group to leave is remembered apart from the assigned one, so a toggle signs off
 * where it really signed up even if the assignment has changed since.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine::ui {

void Toggle::Awake() {
  ShowGraphic();
}

void Toggle::OnEnable() {
  if (ToggleGroup* g = group.get()) {
    g->RegisterToggle(*this);
    registeredIn_ = g;
    // Others are switched off without events here, since enabling is not a user's choice.
    if (isOn && g->isActiveAndEnabled()) g->NotifyToggleOn(*this, false);
  }
  ShowGraphic();
}

void Toggle::OnDisable() {
  // The group may have been destroyed first; its handle then reads as null.
  if (ToggleGroup* g = registeredIn_.get()) g->UnregisterToggle(*this);
  registeredIn_ = nullptr;
}

void Toggle::SetGroup(ToggleGroup* newGroup) {
  // The old group must be left first, or it would go on treating this toggle as a member. An
  // inactive toggle only stores the new group and joins it in OnEnable.
  if (ToggleGroup* g = registeredIn_.get()) g->UnregisterToggle(*this);
  registeredIn_ = nullptr;
  group = newGroup;
  if (newGroup && isActiveAndEnabled()) {
    newGroup->RegisterToggle(*this);
    registeredIn_ = newGroup;
    if (isOn) newGroup->NotifyToggleOn(*this, true);
  }
}

void Toggle::Set(bool on, bool notify) {
  if (isOn == on) return;
  // Stored before the group is asked, because AnyTogglesOn has to see the new state to tell
  // whether this was the last one on.
  isOn = on;
  ToggleGroup* g = group.get();
  if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
    // The last member of a group that may not be empty stays on.
    if (isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      isOn = true;
      g->NotifyToggleOn(*this, notify);
    }
  }
  ShowGraphic();
  // If the group turned the toggle back on, nothing has changed for listeners, so no event is
  // sent.
  if (isOn == on && notify) onValueChanged.Invoke(isOn);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn);
}

void Toggle::LateUpdate() {
  Selectable::LateUpdate();
  // Repeated here so that a direct write to isOn shows up too.
  ShowGraphic();
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != 0 || !IsInteractable()) return;
  SetIsOn(!isOn);
}

void Toggle::Reflect(TypeBuilder& t) {
  Selectable::Reflect(t);
  t.Field("isOn", &Toggle::isOn)
      .Field("group", &Toggle::group)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged);
  t.Method("SetIsOn", &Toggle::SetIsOn);
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const auto& r : toggles_)
    if (Toggle* t = r.get(); t && t->isOn) out.push_back(t);
  return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  for (const auto& r : toggles_)
    if (Toggle* t = r.get(); t && t->isOn) return t;
  return nullptr;
}

bool ToggleGroup::AnyTogglesOn() const {
  return GetFirstActiveToggle() != nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool keep = allowSwitchOff;
  // Without this, Set would turn the last toggle straight back on.
  allowSwitchOff = true;
  // Goes through a copy, because a listener may enable, disable or regroup toggles and so change
  // the list during the loop.
  for (const auto& r : std::vector<Ref<Toggle>>(toggles_))
    if (Toggle* t = r.get()) t->Set(false, notify);
  allowSwitchOff = keep;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
  for (const auto& r : std::vector<Ref<Toggle>>(toggles_))
    if (Toggle* t = r.get(); t && t != &toggle && t->isOn) {
      // Written directly instead of through Set, so the group isn't called again for each member.
      // The state and picture are up to date before listeners hear of it.
      t->isOn = false;
      t->ShowGraphic();
      if (notify) t->onValueChanged.Invoke(false);
    }
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
  // Also drops members that no longer exist. The check below keeps a toggle from being listed
  // twice.
  std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
  for (const auto& r : toggles_)
    if (r.get() == &toggle) return;
  toggles_.push_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
  std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == &toggle; });
}

void ToggleGroup::Start() {
  // A group that may not be empty turns on its first active member. Only toggles already
  // registered by then are considered.
  if (allowSwitchOff || AnyTogglesOn()) return;
  for (const auto& r : toggles_)
    if (Toggle* t = r.get(); t && t->isActiveAndEnabled()) {
      t->SetIsOn(true);
      return;
    }
}

void ToggleGroup::Reflect(TypeBuilder& t) {
  t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
  t.Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
}

}  // namespace engine::ui
