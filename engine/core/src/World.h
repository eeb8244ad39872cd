#pragma once
// Internal state of the running engine: the scene tree, the per-frame lists, routines, the clock,
// deferred destroys and scene loads. One World per Engine; main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Signal.h"

namespace engine {

struct RoutineEntry {
  enum class Wait : std::uint8_t {
    None,
    Frame,
    Time,
    Realtime,
    EndOfFrame,
    Until,
    Routine,
    Operation
  };
  Component* owner = nullptr;
  std::coroutine_handle<Routine::promise_type> root;
  std::coroutine_handle<> resumePoint;
  Wait wait = Wait::None;
  std::int64_t waitFrame = 0;
  double until = 0;
  std::function<bool()> predicate;
  std::weak_ptr<RoutineEntry> other;
  std::shared_ptr<AsyncOperation> operation;
  std::int64_t startedInPhase = -1;
  std::int64_t resumedInPhase = -1;
  bool running = false;
  bool stopped = false;
  bool finished = false;
};

class RoutineScheduler {
 public:
  ~RoutineScheduler();
  Coroutine Start(Component& owner, Routine routine);
  void Stop(RoutineEntry& entry);
  void StopAll(Component& owner);
  // The routine phase and the end-of-frame phase of a frame.
  void RunPhase();
  void RunEndOfFrame();
  // Destroys every routine frame (engine shutdown).
  void Clear();

 private:
  void Resume(RoutineEntry& entry);
  void Finish(RoutineEntry& entry);
  bool Ready(RoutineEntry& entry);
  void Compact();

  std::vector<std::shared_ptr<RoutineEntry>> entries_;
  std::int64_t phase_ = 0;
  int iterating_ = 0;
};

struct TimeState {
  std::int64_t frameCount = 0;
  double deltaTime = 0;
  double unscaledDeltaTime = 0;
  double time = 0;
  double unscaledTime = 0;
  double realtime = 0;
  double fixedTime = 0;
  double timeScale = 1;
  bool inFixedUpdate = false;
  double lastReal = 0;
};

class World {
 public:
  static constexpr double kFixedStep = 0.02;
  static constexpr double kMaxDelta = 1.0 / 3;
  static constexpr double kEpsilon = 1e-7;
  enum List { kFixed = 0, kUpdate = 1, kLate = 2 };

  explicit World(EngineOptions options);
  ~World();

  void RunFrame();
  void Shutdown();

  // Tree bookkeeping.
  void AddRoot(GameObject& object);
  void RemoveRoot(GameObject& object);
  std::vector<GameObject*>& RootListOf(const GameObject& object) {
    return object.keepOnLoad_ ? keptRoots : roots;
  }
  void Adopt(GameObject& object);
  void KeepOnLoad(GameObject& object);  // sets world_ on a detached tree
  // Recomputes activeInHierarchy below `object` and runs Awake/OnEnable/OnDisable.
  void RefreshActive(GameObject& object);
  void EnableComponent(Component& component);
  void DisableComponent(Component& component);
  void AwakeComponent(Component& component);

  void RequestDestroy(Object& object, float delay);
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  // Per-frame pumps; one with an owner is removed when that component is destroyed.
  int AddPump(std::function<void()> run, Component* owner);
  void RemovePump(int id);
  void RemovePumpsOf(Component& component);

  void SwitchScene(const std::string& name);
  void Broadcast(const std::function<void(Component&)>& call, const char* what);

  // Calls fn, catching and reporting what escapes it.
  template <class F>
  static void Guard(const Component* component, const char* what, F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      Report(component, what, e.what(), &e);
    } catch (...) {
      Report(component, what, "unknown exception", nullptr);
    }
  }
  static void Report(const Component* component, const char* what, const char* message,
                     const std::exception* e);

  EngineOptions options;
  TimeState clock;
  Scene scene;
  std::vector<GameObject*> roots;      // the active scene's roots
  std::vector<GameObject*> keptRoots;  // kept across scene loads
  std::map<std::string, GameObject*, std::less<>> prefabs;
  std::vector<Component*> lists[3];
  bool listDirty[3] = {false, false, false};
  std::vector<Ref<Component>> pendingStart;
  RoutineScheduler routines;
  struct DestroyRequest {
    Ref<Object> target;
    double due = 0;
  };
  std::vector<DestroyRequest> destroyQueue;
  std::optional<std::string> pendingScene;
  Signal<const Scene&> sceneLoaded;
  struct Pump {
    int id = 0;
    std::function<void()> run;
    bool removed = false;
    Ref<Component> owner;  // set for a component's pump: it stops with its component
    bool owned = false;
  };
  std::vector<std::unique_ptr<Pump>> pumps;  // stable: a pump may add or remove pumps
  int nextPumpId = 1;
  bool focused = true;
  bool quitRequested = false;
  bool quitSent = false;
  bool shutDown = false;
  bool inFrame = false;

 private:
  void AdvanceClock();
  void RunStarts();
  void RunList(List list);
  void CompactLists();
  void ProcessDestroys();
  void ProcessSceneLoad();
  void AddToLists(Component& c);
  void RemoveFromLists(Component& c);
  void SetActiveFlags(GameObject& object, bool parentActive);
  void CallOnDestroy(GameObject& object);
  static void MarkDying(GameObject& object);
  void Free(GameObject* object);
};

// The running world; throws MissingReferenceError when no Engine exists.
World& CurrentWorld();
World* CurrentWorldOrNull();

}  // namespace engine
