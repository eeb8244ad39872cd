#pragma once
// Component: behaviour attached to a GameObject. Override the callbacks you need; the engine calls
// them on the main thread:
//   Awake        once, when the object is first active in the hierarchy (even if disabled)
//   OnEnable     each time the component becomes enabled on an active object
//   Start        once, at the start of the first frame after it was first enabled
//   FixedUpdate  per 0.02 s physics step, Update and LateUpdate once per frame, while enabled
//   OnDisable    each time it stops being enabled on an active object (also before OnDestroy)
//   OnDestroy    once, when destroyed (only if Awake ran)
//   OnApplicationFocus/Pause/Quit  sent to enabled components of active objects
// An exception escaping a callback is logged and reported to the crash log; the frame goes on.
//
// A component is owned by its GameObject. Routines started on a component belong to it and end,
// without running further, when it is disabled or destroyed.
//
// Serialized fields and handlers callable by name are declared once in a static Reflect function
// (see Registry.h):
//   static void Reflect(engine::TypeBuilder& t) {
//     t.Field("RenameWindow", &MainController::RenameWindow);
//     t.Method("loadScene", &ScenesManager::loadScene);
//   }
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Arg.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class TypeInfo;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  // The owner; valid for the whole life of the component. Throws MissingReferenceError for a
  // component constructed by hand and never added to an object.
  GameObject& gameObject() const {
    if (!gameObject_) detail::ThrowMissing("a component that is not on any object");
    return *gameObject_;
  }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // The registered type of this component (set when it is added to an object).
  // (An empty record named "unregistered" for a component never added to an object.)
  const TypeInfo& typeInfo() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Runs the routine up to its first wait at once, then steps it in the frame loop. The handle
  // reads as finished when the routine ends for any reason.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& routine);
  void StopAllCoroutines();

  // A function run once per frame before Start (as Engine::AddPump) for as long as this component
  // exists: it is removed, without running again, when the component is destroyed, so it may
  // use `this`. Returns an id for RemovePump. Throws MissingReferenceError for a component that is
  // not on an object of a running engine.
  int AddPump(std::function<void()> pump);
  void RemovePump(int id);

  void SendMessage(std::string_view method, const Arg& arg = {}) const;
  void SendMessageUpwards(std::string_view method, const Arg& arg = {}) const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class World;
  friend class RoutineScheduler;
  friend class Cloner;
  friend class SceneLoader;

  GameObject* gameObject_ = nullptr;
  const TypeInfo* typeInfo_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;           // OnEnable has run and OnDisable has not
  bool destroying_ = false;     // OnDestroy is running or has run
  std::uint8_t callbacks_ = 0;  // which per-frame callbacks the type overrides
  // Positions in the world's per-frame lists (or -1) and in its start queue.
  std::int32_t listSlot_[3] = {-1, -1, -1};
  std::vector<struct RoutineEntry*> routines_;
};

}  // namespace engine

#include "engine/core/GameObject.h"
