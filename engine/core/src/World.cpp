/*
 * Drives the running game frame by frame and takes objects through their callbacks from Awake to
 * OnDestroy. A frame moves the clock, runs pumps and pending Starts, then fixed, normal and late
 * updates, then routines; queued destroys and a scene change come after those. The component flags
 * (awoken_, live_, started_, destroying_) and the slots in the update lists are the shared state
 * that keeps the steps consistent. Game callbacks run under a catch, so a failing component is
 * reported and the frame goes on.
 */
#include "World.h"

#include <algorithm>
#include <chrono>

#include "SceneLoader.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
// At time scale 1 a real-clock frame adds at most 1/3 s, or 17 steps of 0.02 s, so the cap is
// reached with a raised time scale or a long frameStep.
constexpr int kMaxFixedStepsPerFrame = 20;
// OnDestroy may request further destroys; what is left after these passes stays queued for the
// next frame.
constexpr int kMaxDestroyPasses = 16;
}  // namespace

World::World(EngineOptions opts) : options(std::move(opts)) {
  if (options.frameStep <= 0) options.frameStep = 1.0 / 60;
  clock.lastReal = SteadySeconds();
}

World::~World() {
  Shutdown();
}

void World::Report(const Component* component, const char* what, const char* message,
                   const std::exception* e) {
  std::string where = "the engine";
  if (component) {
    const std::string type = component->typeInfo_ ? component->typeInfo_->name() : "component";
    where = type + " on '" + component->gameObject().path() + "'";
  }
  log::Error("{} of {} failed: {}", what, where, message);
  if (e) {
    CrashLog::RecordException(*e);
  } else {
    CrashLog::RecordException(std::string(what) + " of " + where + ": " + message);
  }
}

// ---- frame ----------------------------------------------------------------------------------

void World::AdvanceClock() {
  ++clock.frameCount;
  double dt = options.frameStep;
  if (options.realClock) {
    const double now = SteadySeconds();
    // The first frame has no earlier one to measure, so it keeps frameStep. Later ones are
    // clamped: after a 2 s stall dt is 1/3 s, and realtime below grows by that much too.
    if (clock.frameCount > 1) dt = std::clamp(now - clock.lastReal, 0.0, kMaxDelta);
    clock.lastReal = now;
    clock.realtime += dt;
  } else {
    clock.realtime = static_cast<double>(clock.frameCount) * options.frameStep;
  }
  clock.unscaledDeltaTime = dt;
  clock.deltaTime = dt * clock.timeScale;
  clock.time += clock.deltaTime;
  clock.unscaledTime += dt;
}

void World::RunFrame() {
  if (shutDown) return;
  inFrame = true;
  AdvanceClock();
  for (std::size_t i = 0; i < pumps.size(); ++i) {
    Pump* pump = pumps[i].get();
    // An owner that is gone leaves an empty Ref; owned tells that case from a pump that never had
    // an owner.
    if (pump->owned && !pump->owner) pump->removed = true;
    if (!pump->removed) Guard(pump->owner.get(), "A pump", [pump] { pump->run(); });
  }
  RunStarts();
  // Catches fixed time up with scaled time in whole steps and carries the rest over: from 0 to
  // 0.05 it steps at 0.02 and 0.04 and leaves 0.01 for the next frame. kEpsilon keeps a rounding
  // error from delaying a step that is just due.
  for (int steps = 0; clock.fixedTime + kFixedStep <= clock.time + kEpsilon; ++steps) {
    if (steps == kMaxFixedStepsPerFrame) {  // far behind: drop the backlog
      clock.fixedTime = clock.time;
      break;
    }
    clock.fixedTime += kFixedStep;
    clock.inFixedUpdate = true;
    RunList(kFixed);
    clock.inFixedUpdate = false;
  }
  RunList(kUpdate);
  RunList(kLate);
  routines.RunPhase();
  routines.RunEndOfFrame();
  ProcessDestroys();
  ProcessSceneLoad();
  CompactLists();
  std::erase_if(pumps, [](const auto& p) { return p->removed; });
  inFrame = false;
}

void World::RunStarts() {
  // Starts may enable further components; they are started in this same pass.
  for (std::size_t i = 0; i < pendingStart.size(); ++i) {
    Component* c = pendingStart[i].get();
    // A component disabled before its Start is dropped here, and EnableComponent queues it again
    // later. Enable, disable, enable leaves two entries; the started_ test skips the second.
    if (!c || c->started_ || !c->live_) continue;
    c->started_ = true;
    Guard(c, "Start", [c] { c->Start(); });
  }
  pendingStart.clear();
}

void World::RunList(List list) {
  // Fixed up front: components enabled during this pass are appended and wait for the next one.
  const std::size_t n = lists[list].size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = lists[list][i];
    // Empty slots belong to components disabled since the last compaction. Unstarted components
    // were enabled after RunStarts and wait for the next frame.
    if (!c || !c->started_) continue;
    try {
      switch (list) {
        case kFixed:
          c->FixedUpdate();
          break;
        case kUpdate:
          c->Update();
          break;
        case kLate:
          c->LateUpdate();
          break;
      }
    } catch (const std::exception& e) {
      Report(c,
             list == kFixed    ? "FixedUpdate"
             : list == kUpdate ? "Update"
                               : "LateUpdate",
             e.what(), &e);
    } catch (...) {
      Report(c, "a per-frame callback", "unknown exception", nullptr);
    }
  }
}

void World::AddToLists(Component& c) {
  for (int k = 0; k < 3; ++k) {
    // Bit k of callbacks_ matches List value k, so 0b110 means Update and LateUpdate. A slot of 0
    // or more means the component is already listed, which keeps it from being called twice.
    if (!(c.callbacks_ & (1u << k)) || c.listSlot_[k] >= 0) continue;
    c.listSlot_[k] = static_cast<std::int32_t>(lists[k].size());
    lists[k].push_back(&c);
  }
}

void World::RemoveFromLists(Component& c) {
  for (int k = 0; k < 3; ++k) {
    if (c.listSlot_[k] < 0) continue;
    // Blanked rather than erased: RunList may be walking this list, and erasing would shift the
    // indices kept in other components' listSlot_.
    lists[k][static_cast<std::size_t>(c.listSlot_[k])] = nullptr;
    c.listSlot_[k] = -1;
    listDirty[k] = true;
  }
}

void World::CompactLists() {
  for (int k = 0; k < 3; ++k) {
    if (!listDirty[k]) continue;
    listDirty[k] = false;
    auto& v = lists[k];
    // Closes gaps in place and keeps the order: [A, null, B] becomes [A, B], and B's slot goes
    // from 2 to 1. This moves entries, so it must not run while RunList walks the list.
    std::size_t j = 0;
    for (Component* c : v) {
      if (!c) continue;
      c->listSlot_[k] = static_cast<std::int32_t>(j);
      v[j++] = c;
    }
    v.resize(j);
  }
}

// ---- lifecycle ------------------------------------------------------------------------------

void World::AwakeComponent(Component& c) {
  if (c.awoken_ || c.destroying_) return;
  // Set first, so Awake runs once even if it throws or leads back here.
  c.awoken_ = true;
  Guard(&c, "Awake", [&c] { c.Awake(); });
}

void World::EnableComponent(Component& c) {
  if (c.live_ || c.destroying_) return;
  c.live_ = true;
  AddToLists(c);
  if (!c.started_) pendingStart.emplace_back(&c);
  Guard(&c, "OnEnable", [&c] { c.OnEnable(); });
}

void World::DisableComponent(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  routines.StopAll(c);
  RemoveFromLists(c);
  Guard(&c, "OnDisable", [&c] { c.OnDisable(); });
}

void World::RefreshActive(GameObject& object) {
  GameObject* parent = object.parentObject();
  SetActiveFlags(object, parent ? parent->activeInHierarchy_ : true);
}

void World::SetActiveFlags(GameObject& o, bool parentActive) {
  // A tree this world has not adopted, such as a prefab template, stays inactive, so it gets no
  // Awake or OnEnable.
  const bool now = parentActive && o.activeSelf_ && o.world_ == this;
  if (now == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = now;
  if (now) {
    // Index loops: callbacks may add components or children.
    for (std::size_t i = 1; i < o.components_.size(); ++i) {
      // Index 0 is the Transform, which is left out. Awake runs even for a disabled component;
      // enabled_ decides about OnEnable alone.
      Component& c = *o.components_[i];
      AwakeComponent(c);
      if (!o.activeInHierarchy_) return;  // deactivated by its own Awake
      if (c.enabled_) EnableComponent(c);
      if (!o.activeInHierarchy_) return;
    }
  } else {
    for (std::size_t i = 1; i < o.components_.size(); ++i) DisableComponent(*o.components_[i]);
  }
  const auto& children = o.transform_->children_;
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (o.activeInHierarchy_ != now) return;  // changed again by a callback below
    SetActiveFlags(*children[i], now);
  }
}

// ---- tree -----------------------------------------------------------------------------------

void World::AddRoot(GameObject& object) {
  RootListOf(object).push_back(&object);
}

void World::RemoveRoot(GameObject& object) {
  std::erase(RootListOf(object), &object);
}

void World::KeepOnLoad(GameObject& object) {
  GameObject* root = &object;
  while (GameObject* parent = root->parentObject()) root = parent;
  if (root->keepOnLoad_ || root->world_ != this) return;
  // keepOnLoad_ decides which list RootListOf picks, so the root must leave the old list before
  // the flag changes and join the new one after.
  RemoveRoot(*root);
  root->keepOnLoad_ = true;
  AddRoot(*root);
}

void World::Adopt(GameObject& object) {
  object.world_ = this;
  for (GameObject* child : object.transform_->children_) Adopt(*child);
}

// ---- destroy --------------------------------------------------------------------------------

void World::RequestDestroy(Object& object, float delay) {
  if (auto* go = dynamic_cast<GameObject*>(&object)) {
    if (go->world_ != this) {
      log::Error("Destroy: '{}' is a prefab template, not a scene object; it stays", go->name());
      return;
    }
    go->destroyRequested_ = true;
  } else if (auto* c = dynamic_cast<Component*>(&object)) {
    if (c->gameObject_ && c->gameObject_->transform_ == c) {
      log::Error("Destroy: the Transform of '{}' cannot be removed; destroy the object instead",
                 c->gameObject().path());
      return;
    }
  }
  // Due in scaled time, so a delay stands still while the time scale is 0. A negative delay counts
  // as 0, which is due at the next ProcessDestroys.
  destroyQueue.push_back({Ref<Object>(&object), clock.time + std::max(0.0f, delay)});
}

void World::ProcessDestroys() {
  for (int pass = 0; pass < kMaxDestroyPasses; ++pass) {
    bool any = false;
    const std::size_t n = destroyQueue.size();
    for (std::size_t i = 0; i < n; ++i) {
      DestroyRequest& request = destroyQueue[i];
      if (request.due > clock.time + kEpsilon) continue;
      Object* target = request.target.get();
      // Cleared before destroying, since handlers may grow the queue and leave request dangling.
      // The empty target also marks the entry for removal below.
      request.target = nullptr;
      if (!target) continue;
      any = true;
      if (auto* go = dynamic_cast<GameObject*>(target)) {
        DestroyNow(*go);
      } else if (auto* c = dynamic_cast<Component*>(target)) {
        DestroyComponentNow(*c);
      }
    }
    std::erase_if(destroyQueue, [](const DestroyRequest& r) { return !r.target; });
    if (!any) break;
  }
}

void World::MarkDying(GameObject& o) {
  o.destroyRequested_ = true;
  // The whole tree is marked before callbacks run: AwakeComponent and EnableComponent refuse
  // marked components, so an OnDisable cannot bring a sibling back.
  for (const auto& c : o.components_) c->destroying_ = true;
  for (GameObject* child : o.transform_->children_) MarkDying(*child);
}

void World::CallOnDestroy(GameObject& o) {
  // The Transform gets no OnDestroy, but routines started on it end with its object too.
  routines.StopAll(*o.components_[0]);
  for (std::size_t i = 1; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    routines.StopAll(c);
    RemovePumpsOf(c);
    if (c.awoken_) Guard(&c, "OnDestroy", [&c] { c.OnDestroy(); });
  }
  const auto& children = o.transform_->children_;
  for (std::size_t i = 0; i < children.size(); ++i) CallOnDestroy(*children[i]);
}

void World::DestroyNow(GameObject& object) {
  if (object.world_ != this) return;
  // The order matters: mark, deactivate for OnDisable, then OnDestroy while the object still has
  // its parent and children, then detach and free.
  MarkDying(object);
  object.activeSelf_ = false;
  RefreshActive(object);  // OnDisable of everything that was enabled
  CallOnDestroy(object);
  object.transform_->DetachFromParent();
  Free(&object);
}

void World::DestroyComponentNow(Component& c) {
  if (!c.gameObject_) return;
  GameObject& owner = *c.gameObject_;
  c.destroying_ = true;
  DisableComponent(c);
  // DisableComponent does nothing for a component that is not live, and OnDisable may have started
  // new routines, so they are stopped here again.
  routines.StopAll(c);
  RemovePumpsOf(c);
  if (c.awoken_) Guard(&c, "OnDestroy", [&c] { c.OnDestroy(); });
  auto& list = owner.components_;
  auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

int World::AddPump(std::function<void()> run, Component* owner) {
  const int id = nextPumpId++;
  auto pump = std::make_unique<Pump>();
  pump->id = id;
  pump->run = std::move(run);
  pump->owner = owner;
  pump->owned = owner != nullptr;
  pumps.push_back(std::move(pump));
  return id;
}

void World::RemovePump(int id) {
  for (auto& pump : pumps)
    if (pump->id == id) pump->removed = true;  // freed after the frame: it may be running
}

void World::RemovePumpsOf(Component& c) {
  for (auto& pump : pumps)
    if (pump->owned && pump->owner.get() == &c) pump->removed = true;
}

void World::Free(GameObject* object) {
  delete object;
}

// ---- scenes ---------------------------------------------------------------------------------

void World::SwitchScene(const std::string& name) {
  // Loaded first: if this throws, the old scene has not been touched and goes on running.
  std::vector<GameObject*> built = SceneLoader::LoadScene(name, SceneManager::ScenePath(name));
  std::vector<GameObject*> old = roots;
  for (GameObject* o : old) DestroyNow(*o);
  roots.clear();
  scene.name_ = name;
  for (GameObject* o : built) {
    // The new roots are adopted and listed before the next loop wakes the first, so an Awake can
    // find objects of later roots.
    Adopt(*o);
    roots.push_back(o);
  }
  for (GameObject* o : built) {
    Ref<GameObject> alive(o);  // an Awake may destroy another root
    if (alive) RefreshActive(*o);
  }
  log::Info("Scene \"{}\" loaded", name);
  // A listener that throws is reported; the scene stays loaded.
  Guard(nullptr, "A scene-loaded listener", [this] { sceneLoaded.Emit(scene); });
}

void World::ProcessSceneLoad() {
  if (!pendingScene) return;
  std::string name = std::move(*pendingScene);
  // Cleared before loading, so a scene requested during the switch is not lost but loads in the
  // next frame.
  pendingScene.reset();
  try {
    SwitchScene(name);
  } catch (const std::exception& e) {
    log::Error("Scene \"{}\" was not loaded; staying on \"{}\": {}", name, scene.name_, e.what());
    CrashLog::RecordException(e);
  }
}

void World::Broadcast(const std::function<void(Component&)>& call, const char* what) {
  // Collected as Refs before calling, because a handler may destroy, disable or create objects;
  // the last loop checks each target again.
  std::vector<Ref<Component>> targets;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    for (std::size_t i = 1; i < o.components_.size(); ++i)
      if (o.components_[i]->live_) targets.emplace_back(o.components_[i].get());
    for (GameObject* child : o.transform_->children_) collect(*child);
  };
  for (GameObject* o : roots) collect(*o);
  for (GameObject* o : keptRoots) collect(*o);
  for (const auto& ref : targets) {
    Component* c = ref.get();
    if (c && c->live_) Guard(c, what, [&] { call(*c); });
  }
}

void World::Shutdown() {
  if (shutDown) return;
  if (!quitSent) {
    quitSent = true;
    Broadcast([](Component& c) { c.OnApplicationQuit(); }, "OnApplicationQuit");
  }
  // From here RunFrame returns at once, and a second Shutdown, such as the destructor's, does
  // nothing.
  shutDown = true;
  // OnDestroy handlers may still create objects; those go too, within a bound.
  for (int guard = 0; guard < 100000 && !(roots.empty() && keptRoots.empty()); ++guard)
    DestroyNow(roots.empty() ? *keptRoots.back() : *roots.back());
  for (auto* list : {&roots, &keptRoots}) {
    for (GameObject* o : *list) Free(o);
    list->clear();
  }
  routines.Clear();
  for (auto& [name, templ] : prefabs) Free(templ);
  prefabs.clear();
  pendingStart.clear();
  destroyQueue.clear();
  for (auto& list : lists) list.clear();
}

}  // namespace engine
