#pragma once
// Toggle: an on/off switch; its graphic (the check mark) shows while on. In a ToggleGroup at most
// one member is on; a group that does not allow switching off keeps its last member on.
// onValueChanged receives the new state (a bool) whenever it changes.
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  bool isOn = false;
  Ref<ToggleGroup> group;
  Ref<Graphic> graphic;
  Event onValueChanged;

  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  // Moves the toggle to another group (null: none).
  void SetGroup(ToggleGroup* newGroup);

  void OnPointerClick(PointerEventData& e) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  static void Reflect(TypeBuilder& t);

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  // The group this toggle is registered in; held weakly, as the group may go first.
  Ref<ToggleGroup> registeredIn_;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  // The switched-on members, in the order they joined the group.
  std::vector<Toggle*> ActiveToggles() const;
  Toggle* GetFirstActiveToggle() const;
  bool AnyTogglesOn() const;
  void SetAllTogglesOff(bool notify = true);
  void NotifyToggleOn(Toggle& toggle, bool notify = true);
  void RegisterToggle(Toggle& toggle);
  void UnregisterToggle(Toggle& toggle);
  // Without allowSwitchOff, one member is switched on at start.
  void Start() override;

  static void Reflect(TypeBuilder& t);

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine::ui
