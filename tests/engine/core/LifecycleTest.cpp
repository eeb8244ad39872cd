// Lifecycle order, deferred destroy and scene loads, exceptions in callbacks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "CoreTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace {

using coretest::Journal;
using coretest::Note;
using engine::GameObject;
using engine::Ref;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Pins down the order in which the engine calls components and what happens at the edges of a
// frame. Small components record, count or throw in their callbacks, and the tests drive frames by
// hand and compare the shared journal or the counters. Destroys and scene loads are requests that
// take effect when a frame ends, so tests issue them, run a frame and only then look at the
// result. Components named in scene text have to be registered before the scene is loaded.
class Recorder : public engine::Component {
 public:
  // Static, so it outlives a test; SetUp clears it again to keep one test's choice from leaking
  // into the next.
  static inline bool notePhysics = false;  // only where the test is about physics steps
  void Awake() override { Note(name() + ".Awake"); }
  void OnEnable() override { Note(name() + ".OnEnable"); }
  void Start() override { Note(name() + ".Start"); }
  void FixedUpdate() override {
    if (notePhysics) Note(name() + ".FixedUpdate");
  }
  void Update() override {
    // The scene name shows which scene was active during the call. In tests that load no scene the
    // note ends at the @ sign.
    Note(name() + ".Update@" + engine::SceneManager::GetActiveScene().name());
  }
  void LateUpdate() override { Note(name() + ".LateUpdate"); }
  void OnDisable() override { Note(name() + ".OnDisable"); }
  void OnDestroy() override { Note(name() + ".OnDestroy"); }
  void OnApplicationQuit() override { Note(name() + ".OnApplicationQuit"); }
};

class Keep : public engine::Component {
 public:
  // The engine must learn this during the load itself, before a later load can remove the object.
  // Children stay with it, as KeeperChild shows.
  void Awake() override { engine::Object::DontDestroyOnLoad(gameObject()); }
};

// The two counters separate frames from physics steps, which run at different rates.
class Counter : public engine::Component {
 public:
  int updates = 0;
  int fixed = 0;
  void Update() override { ++updates; }
  void FixedUpdate() override { ++fixed; }
};

class Thrower : public engine::Component {
 public:
  void Start() override { throw std::runtime_error("Start failed on purpose"); }
  void Update() override { throw std::runtime_error("Update failed on purpose"); }
  // An int can't be caught as std::exception, so the engine needs a catch-all around callbacks to
  // survive this.
  void LateUpdate() override { throw 42; }  // not even an exception type
};

class LifecycleTest : public coretest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::ComponentRegistry::Register<Recorder>();
    engine::ComponentRegistry::Register<Keep>();
    Recorder::notePhysics = false;
  }
};

TEST_F(LifecycleTest, CallbacksRunInOrderAcrossASceneLoadAndAKeptObjectSurvivesIt) {
  content.Scene("A", R"({"objects": [
    {"name": "Keeper", "components": [{"type": "Keep"}, {"type": "Recorder"}],
     "children": [{"name": "KeeperChild"}]},
    {"name": "A1", "components": [{"type": "Recorder"}]}]})");
  content.Scene("B", R"({"objects": [{"name": "B1", "components": [{"type": "Recorder"}]}]})");

  Recorder::notePhysics = true;
  engine().LoadSceneNow("A");
  // Each object gets Awake and OnEnable as a pair before the next object's turn; Start waits for
  // the first frame.
  EXPECT_THAT(Journal(), ElementsAre("Keeper.Awake", "Keeper.OnEnable", "A1.Awake", "A1.OnEnable"));

  Journal().clear();
  engine().RunFrame();  // t = 1/60: no physics step yet
  // Each phase goes through all the objects before the next phase begins. A step is 0.02 s and
  // only about 0.0167 s have passed, so FixedUpdate is absent.
  EXPECT_THAT(Journal(), ElementsAre("Keeper.Start", "A1.Start", "Keeper.Update@A", "A1.Update@A",
                                     "Keeper.LateUpdate", "A1.LateUpdate"));

  Journal().clear();
  // This only files the request: the frame that follows still runs in full on scene A.
  engine::SceneManager::LoadScene("B");
  engine().RunFrame();  // t = 2/60: one physics step; the load happens after the frame
  EXPECT_THAT(Journal(), ElementsAre("Keeper.FixedUpdate", "A1.FixedUpdate", "Keeper.Update@A",
                                     "A1.Update@A", "Keeper.LateUpdate", "A1.LateUpdate",
                                     "A1.OnDisable", "A1.OnDestroy", "B1.Awake", "B1.OnEnable"));
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "B");

  Journal().clear();
  engine().RunFrame();
  // Start comes before the physics step, even for an object made at the end of the previous frame.
  // By 3/60 = 0.05 s a second step of 0.02 s is due. Keeper gets no second Start.
  EXPECT_THAT(Journal(),
              ElementsAre("B1.Start", "Keeper.FixedUpdate", "B1.FixedUpdate", "Keeper.Update@B",
                          "B1.Update@B", "Keeper.LateUpdate", "B1.LateUpdate"));
  EXPECT_NE(GameObject::Find("Keeper/KeeperChild"), nullptr);
  EXPECT_EQ(GameObject::Find("A1"), nullptr);

  Journal().clear();
  engine_.reset();
  // Everyone hears of the quit before anything is torn down, and the scene's own objects go before
  // the kept one.
  EXPECT_THAT(Journal(),
              ElementsAre("B1.OnApplicationQuit", "Keeper.OnApplicationQuit", "B1.OnDisable",
                          "B1.OnDestroy", "Keeper.OnDisable", "Keeper.OnDestroy"));
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTimeAtFiftyPerSecond) {
  struct Case {
    float timeScale;
    double seconds;
    int expectedSteps;
  };
  // Steps are scaled seconds times 50, so 1 s at scale 2 gives 100 and scale 0 gives none. Updates
  // ignore the scale: 1 s is 60 frames in each case.
  for (Case c : {Case{1, 1.0, 50}, Case{1, 0.5, 25}, Case{0, 1.0, 0}, Case{2, 1.0, 100}}) {
    // The old engine is released first; assigning directly would build the new one while the old
    // still exists.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    engine::Time::SetTimeScale(c.timeScale);
    auto& counter = GameObject::Create("Counter").AddComponent<Counter>();
    engine().Advance(c.seconds);
    EXPECT_EQ(counter.fixed, c.expectedSteps) << "time scale " << c.timeScale;
    EXPECT_EQ(counter.updates, static_cast<int>(c.seconds * 60 + 0.5));
  }
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesItsChildrenAndReactivatingDoesNotRepeatAwake) {
  GameObject& parent = GameObject::Create("Parent");
  GameObject& child = GameObject::Create("Child", &parent.transform());
  child.AddComponent<Recorder>();
  engine().RunFrame();
  Journal().clear();

  parent.SetActive(false);
  // A frame while the parent is inactive must add nothing to the journal.
  engine().RunFrame();
  parent.SetActive(true);
  engine().RunFrame();

  // Neither Awake nor Start appears again: both belong to the first activation only.
  EXPECT_THAT(Journal(), ElementsAre("Child.OnDisable", "Child.OnEnable", "Child.Update@",
                                     "Child.LateUpdate"));
  EXPECT_FALSE(GameObject::Find("Child") == nullptr);
}

TEST_F(LifecycleTest, AnObjectCreatedInactiveAwakesOnlyWhenFirstActivated) {
  GameObject& parent = GameObject::Create("Parent");
  parent.SetActive(false);
  // The component is added under an inactive parent, so not even Awake runs yet.
  GameObject::Create("Sleeper", &parent.transform()).AddComponent<Recorder>();
  engine().RunFrame();
  EXPECT_THAT(Journal(), IsEmpty());

  parent.SetActive(true);
  EXPECT_THAT(Journal(), ElementsAre("Sleeper.Awake", "Sleeper.OnEnable"));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrameAndIsSafeToAskTwice) {
  GameObject& target = GameObject::Create("Target");
  target.AddComponent<Recorder>();
  GameObject& child = GameObject::Create("Child", &target.transform());
  child.AddComponent<Recorder>();
  Ref<GameObject> targetRef = &target;
  Ref<GameObject> childRef = &child;
  engine().RunFrame();
  Journal().clear();

  engine::Object::Destroy(target);
  // The second request must not lead to a second round of callbacks; the journal below lists each
  // one once.
  engine::Object::Destroy(target);
  EXPECT_TRUE(targetRef);  // still there until the frame ends
  // The request marks the whole subtree at once, though removal waits.
  EXPECT_TRUE(child.isDestroying());
  engine().RunFrame();

  EXPECT_FALSE(targetRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(targetRef.get(), nullptr);
  // Reaching through a dead handle throws instead of touching freed memory; the cast discards the
  // unused result.
  EXPECT_THROW((void)targetRef->name(), engine::MissingReferenceError);
  // The doomed objects still take part in this frame's updates. Then all OnDisable calls come
  // before the first OnDestroy.
  EXPECT_THAT(Journal(), ElementsAre("Target.Update@", "Child.Update@", "Target.LateUpdate",
                                     "Child.LateUpdate", "Target.OnDisable", "Child.OnDisable",
                                     "Target.OnDestroy", "Child.OnDestroy"));
  engine::Object::Destroy(targetRef.get());  // null: nothing to do
  engine().RunFrame();
}

TEST_F(LifecycleTest, DestroyWithADelayWaitsForThatMuchScaledTime) {
  for (float delay : {0.0f, 0.5f, 2.0f}) {
    // The handle turns false on destruction, which is what ends the loop below.
    Ref<GameObject> target = &GameObject::Create("Target");
    engine::Object::Destroy(target.get(), delay);
    int frames = 0;
    // The cap keeps a destroy that never happens from hanging the test.
    while (target && frames < 1000) {
      engine().RunFrame();
      ++frames;
    }
    // At 60 frames per second 0.5 s is 30 frames and 2 s is 120. A zero delay still needs one
    // frame, because removal waits for the frame's end. Adding 0.5 rounds to the nearest frame.
    EXPECT_EQ(frames, std::max(1, static_cast<int>(delay * 60 + 0.5))) << "delay " << delay;
  }
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
  GameObject& o = GameObject::Create("Holder");
  auto& recorder = o.AddComponent<Recorder>();
  Ref<Recorder> ref = &recorder;
  engine().RunFrame();
  Journal().clear();
  engine::Object::Destroy(recorder);
  engine().RunFrame();
  EXPECT_FALSE(ref);
  // The object is still usable here; it has merely lost the component.
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  EXPECT_THAT(Journal(), ElementsAre("Holder.Update@", "Holder.LateUpdate", "Holder.OnDisable",
                                     "Holder.OnDestroy"));
}

TEST_F(LifecycleTest, ASceneLoadAskedDuringUpdateHappensAfterTheFrameAndABadOneKeepsTheScene) {
  content.Scene("First", R"({"objects": [{"name": "F", "components": [{"type": "Recorder"}]}]})");
  content.Scene("Broken", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
  engine().LoadSceneNow("First");
  engine().RunFrame();

  // Three ways to fail: an unknown component type, a file that doesn't exist and a name that steps
  // out of the scene folder.
  for (const char* bad : {"Broken", "Missing", "../First"}) {
    Journal().clear();
    engine::SceneManager::LoadScene(bad);
    engine().RunFrame();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "First") << bad;
    EXPECT_NE(GameObject::Find("F"), nullptr) << bad;
    // There is no OnDisable or OnDestroy, so a load fails before the current scene is taken down.
    EXPECT_THAT(Journal(), ElementsAre("F.Update@First", "F.LateUpdate")) << bad;
  }
}

// Hears the scene loads while it exists, and notes whether the new scene's objects were there.
class LoadListener : public engine::Component {
 public:
  void Awake() override {
    // The component is passed as the connection's owner. The lambda captures it, so the connection
    // must end with it; the last part of the test checks that.
    engine::SceneManager::sceneLoaded().Connect(*this, [this](const engine::Scene& s) {
      Note(name() + " heard " + s.name() + (GameObject::Find("B1") ? " with B1" : ""));
    });
  }
};

TEST_F(LifecycleTest, EveryCompletedSceneLoadIsSignalledOnceItsObjectsAreThere) {
  engine::ComponentRegistry::Register<LoadListener>();
  content.Scene("A", R"({"objects": [
    {"name": "Listener", "components": [{"type": "Keep"}, {"type": "LoadListener"}]}]})");
  content.Scene("B", R"({"objects": [{"name": "B1"}]})");
  content.Scene("Broken", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");

  engine().LoadSceneNow("A");  // the listener is made by this load and hears it
  EXPECT_THAT(Journal(), ElementsAre("Listener heard A"));
  Journal().clear();
  // Three requests but two notes: the broken load raises no signal.
  for (const char* name : {"B", "Broken", "B"}) {
    engine::SceneManager::LoadScene(name);
    engine().RunFrame();
  }
  EXPECT_THAT(Journal(), ElementsAre("Listener heard B with B1", "Listener heard B with B1"));

  Journal().clear();
  GameObject* listener = GameObject::Find("Listener");
  ASSERT_NE(listener, nullptr);
  // The listener is kept across loads, so without this destroy both it and the new one would note
  // the second load of A.
  engine::Object::Destroy(*listener);
  engine().RunFrame();
  engine::SceneManager::LoadScene("A");
  engine().RunFrame();  // the destroyed listener hears nothing; the new one hears its own load
  EXPECT_THAT(Journal(), ElementsAre("Listener heard A"));
}

TEST_F(LifecycleTest, AnExceptionInACallbackIsReportedAndTheFrameGoesOn) {
  // The thrower is created first, so its exceptions come ahead of the counter's callbacks.
  GameObject::Create("Bad").AddComponent<Thrower>();
  auto& counter = GameObject::Create("Good").AddComponent<Counter>();
  engine().Step(3);
  // Three updates in three frames: no failure cut a frame short.
  EXPECT_EQ(counter.updates, 3);
  EXPECT_EQ(engine::Time::frameCount(), 3);
}

TEST_F(LifecycleTest, PumpsRunEachFrameBeforeStartAndMayRemoveThemselves) {
  GameObject::Create("Starter").AddComponent<Recorder>();
  int runs = 0;
  int id = 0;
  // The lambda reads the id through a reference. It is assigned before the first frame, so the
  // pump sees the real value when it removes itself.
  id = engine().AddPump([&] {
    Note("pump");
    if (++runs == 2) engine().RemovePump(id);
  });
  engine().Step(3);
  EXPECT_EQ(runs, 2);
  // Entries 0 and 1 are Awake and OnEnable from adding the component; the pump comes next, ahead
  // of Start.
  EXPECT_EQ(Journal().at(2), "pump");
  EXPECT_EQ(Journal().at(3), "Starter.Start");
}

TEST_F(LifecycleTest, AComponentsPumpRunsEachFrameAndEndsWithItsComponent) {
  struct Pumped : engine::Component {
    int* runs = nullptr;
    void Awake() override {
      // Awake runs inside AddComponent, while the pointer is still null. That works because the
      // pump dereferences it only when a frame runs, after the test has set it.
      AddPump([this] { ++*runs; });
    }
  };
  int runs = 0;
  int stopped = 0;
  GameObject& a = GameObject::Create("A");
  a.AddComponent<Pumped>().runs = &runs;
  auto& b = GameObject::Create("B").AddComponent<Pumped>();
  b.runs = &stopped;
  // A component can own several pumps, each with its own id.
  const int id = b.AddPump([] {});
  b.RemovePump(id);  // one pump stopped early; the Awake one keeps running
  engine().Step(2);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(stopped, 2);

  engine::Object::Destroy(&a);
  engine::Object::Destroy(&b.gameObject());
  engine().Step(3);  // a pump capturing `this` would touch freed memory here
  EXPECT_EQ(runs, 3) << "the destroying frame's pump ran before the destruction";
  EXPECT_EQ(stopped, 3);
}

TEST_F(LifecycleTest, LoadingASceneNowInsideAFrameIsRefused) {
  struct Impatient : engine::Component {
    bool refused = false;
    void Update() override {
      // The refusal is caught here because the engine would otherwise report it and carry on, and
      // the test would not see it.
      try {
        engine::Engine::Current()->LoadSceneNow("Anything");
      } catch (const std::logic_error&) {
        refused = true;
      }
    }
  };
  auto& c = GameObject::Create("Impatient").AddComponent<Impatient>();
  engine().RunFrame();
  EXPECT_TRUE(c.refused);
}

TEST_F(LifecycleTest, FocusPauseAndQuitReachEnabledComponentsOnly) {
  struct Watcher : engine::Component {
    std::vector<std::string> seen;
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
  };
  auto& on = GameObject::Create("On").AddComponent<Watcher>();
  auto& off = GameObject::Create("Off").AddComponent<Watcher>();
  // The object stays active; disabling the component alone is enough to cut it off from these
  // events.
  off.SetEnabled(false);
  engine().SetApplicationFocus(false);
  engine().SetApplicationPause(true);
  engine().SetApplicationPause(false);
  engine().SetApplicationFocus(true);
  EXPECT_THAT(on.seen, ElementsAre("blur", "pause", "resume", "focus"));
  EXPECT_THAT(off.seen, IsEmpty());
  EXPECT_TRUE(engine().isFocused());

  EXPECT_FALSE(engine().quitRequested());
  engine::Application::Quit();
  // Quitting only raises a flag that the host can read; the engine object lives on.
  EXPECT_TRUE(engine().quitRequested());
}

}  // namespace
