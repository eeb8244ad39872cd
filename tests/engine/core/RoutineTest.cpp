// Routines on the virtual clock: waits, nesting, operations, and ending with their component.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "CoreTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace {

using coretest::Journal;
using coretest::Note;
using engine::GameObject;
using ::testing::ElementsAre;

// Notes its destruction, to see a routine's locals destroyed when it is stopped.
struct Sentinel {
  std::string label;
  ~Sentinel() { Note(label + " destroyed"); }
};

// The routines take strings and shared pointers by value, because they suspend and would outlive
// references to a caller's temporaries. Locals such as the sentinel live as long as the routine
// does.
class Runner : public engine::Component {
 public:
  // Minus one means not finished; the wait loop in the timing test polls for a value of zero or
  // more.
  std::int64_t doneFrame = -1;
  bool noteLateUpdate = false;

  engine::Routine WaitSeconds(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    doneFrame = engine::Time::frameCount();
  }
  engine::Routine Loop(std::string label) {
    // Destroyed whether the loop finishes or the routine is stopped, so its note marks the moment
    // the routine ends.
    Sentinel s{label};
    // Far more steps than any test runs, so the routine never ends by itself here.
    for (int i = 0; i < 1000; ++i) {
      Note(label + " step " + std::to_string(i));
      co_await engine::NextFrame{};
    }
  }
  engine::Routine Child() {
    Note("child begins");
    co_await engine::NextFrame{};
    Note("child ends");
  }
  engine::Routine Parent() {
    Note("parent begins");
    co_await Child();
    Note("parent resumes at frame " + std::to_string(engine::Time::frameCount()));
  }
  engine::Routine Failing() {
    co_await engine::NextFrame{};
    // Thrown after a suspension, so the exception has to travel through a resumed routine and not
    // out of the starting call.
    throw std::runtime_error("routine failed on purpose");
  }
  engine::Routine CatchesChild() {
    try {
      co_await Failing();
    } catch (const std::runtime_error& e) {
      Note(std::string("caught: ") + e.what());
    }
  }
  // The routine holds its own share of the operation, so it stays alive while awaited.
  engine::Routine Await(std::shared_ptr<engine::AsyncOperation> op) {
    Sentinel s{"awaiter"};
    co_await op;
    Note("operation finished at frame " + std::to_string(engine::Time::frameCount()));
  }
  // Two waits within one frame, to show where each falls relative to LateUpdate.
  engine::Routine Marks(std::string label) {
    co_await engine::NextFrame{};
    Note(label + " continuation");
    co_await engine::WaitForEndOfFrame{};
    Note(label + " end of frame");
  }
  void LateUpdate() override {
    if (noteLateUpdate) Note("LateUpdate");
  }
};

class RoutineTest : public coretest::EngineTest {
 protected:
  // Creates the component on first use, so a test can set the time scale or run frames beforehand.
  Runner& runner() {
    if (!runner_) runner_ = &GameObject::Create("Runner").AddComponent<Runner>();
    return *runner_;
  }
  Runner* runner_ = nullptr;
};

TEST_F(RoutineTest, ATimedWaitEndsOnTheFirstFrameItsTimeHasPassed) {
  struct Case {
    int startAfterFrames;
    float seconds;
    float timeScale;
    std::int64_t expectedFrame;
  };
  // Expected frame is the start plus seconds times 60 divided by the scale: 7 + 600 = 607, 3 + 30
  // = 33, and 600 / 0.5 = 1200. A wait of zero still resumes one frame later.
  for (Case c : {Case{0, 10, 1, 600}, Case{7, 10, 1, 607}, Case{3, 0.5f, 1, 33},
                 Case{0, 10, 0.5f, 1200}, Case{0, 0, 1, 1}}) {
    SetUp();  // a fresh engine per case
    // The old runner went with the old engine, so the pointer must be cleared for a new one to be
    // made.
    runner_ = nullptr;
    engine::Time::SetTimeScale(c.timeScale);
    engine().Step(c.startAfterFrames);
    runner().StartCoroutine(runner().WaitSeconds(c.seconds));
    // The cap lies well above the longest case of 1200 frames and stops a wait that never ends.
    for (int i = 0; i < 5000 && runner().doneFrame < 0; ++i) engine().RunFrame();
    EXPECT_EQ(runner().doneFrame, c.expectedFrame)
        << c.seconds << " s after frame " << c.startAfterFrames << " at scale " << c.timeScale;
  }
}

TEST_F(RoutineTest, RealtimeWaitsIgnoreTheTimeScale) {
  engine::Time::SetTimeScale(0);
  bool done = false;
  // A lambda routine reaches its captures through the lambda object, so that object is a named
  // local that outlives the routine.
  auto routine = [&done]() -> engine::Routine {
    co_await engine::WaitForSecondsRealtime{1};
    done = true;
  };
  runner().StartCoroutine(routine());
  // One second is 60 frames; after 59 the wait must still hold, even with scaled time standing
  // still.
  engine().Step(59);
  EXPECT_FALSE(done);
  engine().RunFrame();
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, ARoutineEndsWithoutRunningFurtherWhenItsObjectIsDeactivated) {
  // The body runs up to its first wait inside this call, which gives step 0 before any frame.
  runner().StartCoroutine(runner().Loop("loop"));
  engine().Step(2);
  runner().gameObject().SetActive(false);
  engine().Step(3);
  runner().gameObject().SetActive(true);  // re-enabling does not bring it back
  engine().Step(2);
  EXPECT_THAT(Journal(),
              ElementsAre("loop step 0", "loop step 1", "loop step 2", "loop destroyed"));
}

TEST_F(RoutineTest, ARoutineEndsWhenItsComponentIsDisabledDestroyedOrStopped) {
  enum class How { Disable, DestroyComponent, DestroyObject, Stop, StopAll };
  for (How how :
       {How::Disable, How::DestroyComponent, How::DestroyObject, How::Stop, How::StopAll}) {
    SetUp();
    runner_ = nullptr;
    // The handle is kept to ask about the routine after its component may be gone.
    engine::Coroutine handle = runner().StartCoroutine(runner().Loop("r"));
    engine().RunFrame();
    switch (how) {
      case How::Disable:
        runner().SetEnabled(false);
        break;
      case How::DestroyComponent:
        engine::Object::Destroy(runner());
        break;
      case How::DestroyObject:
        engine::Object::Destroy(runner().gameObject());
        break;
      case How::Stop:
        runner().StopCoroutine(handle);
        break;
      case How::StopAll:
        runner().StopAllCoroutines();
        break;
    }
    engine().Step(3);
    // A destroy takes effect at the end of the frame, after that frame's continuation.
    const bool deferred = how == How::DestroyComponent || how == How::DestroyObject;
    if (deferred) {
      EXPECT_THAT(Journal(), ElementsAre("r step 0", "r step 1", "r step 2", "r destroyed"));
    } else {
      // Step 0 comes from the start and step 1 from the single frame; these three ways end the
      // routine at once, so there is no step 2.
      EXPECT_THAT(Journal(), ElementsAre("r step 0", "r step 1", "r destroyed"))
          << static_cast<int>(how);
    }
    EXPECT_TRUE(handle.isDone());
  }
}

TEST_F(RoutineTest, ARoutineOnATransformEndsWithItsObject) {
  GameObject& holder = GameObject::Create("Holder");
  // The body belongs to the runner but the transform owns the routine. Destroying the holder ends
  // it while the runner lives on.
  engine::Coroutine handle = holder.transform().StartCoroutine(runner().Loop("t"));
  engine().RunFrame();
  engine::Object::Destroy(holder);
  engine().Step(2);
  // The destroy takes effect at the end of the frame, after that frame's continuation.
  EXPECT_THAT(Journal(), ElementsAre("t step 0", "t step 1", "t step 2", "t destroyed"));
  EXPECT_TRUE(handle.isDone());
  // A routine still waiting on a Transform when the engine goes is ended with it too.
  GameObject::Create("Kept").transform().StartCoroutine(runner().Loop("k"));
}

TEST_F(RoutineTest, AnAwaitedRoutineRunsNestedAndItsCallerResumesTheFrameItEnds) {
  runner().StartCoroutine(runner().Parent());
  engine().Step(3);
  // The child finishes in frame 1 and the parent goes on in that same frame; nesting costs no
  // extra frame.
  EXPECT_THAT(Journal(), ElementsAre("parent begins", "child begins", "child ends",
                                     "parent resumes at frame 1"));
}

TEST_F(RoutineTest, AnExceptionInANestedRoutineReachesItsCallerAndOneUncaughtEndsTheRoutine) {
  runner().StartCoroutine(runner().CatchesChild());
  engine::Coroutine failing = runner().StartCoroutine(runner().Failing());
  engine().Step(2);
  EXPECT_THAT(Journal(), ElementsAre("caught: routine failed on purpose"));
  // Nobody awaited this one, so its exception ends it and the engine keeps stepping.
  EXPECT_TRUE(failing.isDone());
}

TEST_F(RoutineTest, WaitUntilAndWaitingForAnotherRoutine) {
  int counter = 0;
  auto until = [&counter]() -> engine::Routine {
    co_await engine::WaitUntil{[&counter] {
      return counter >= 3;
    }};
    Note("condition held at frame " + std::to_string(engine::Time::frameCount()));
  };
  engine::Coroutine first = runner().StartCoroutine(until());
  // The handle is captured by copy, and the follower lambda stays in scope while its routine runs.
  auto follower = [first]() -> engine::Routine {
    co_await first;
    Note("follower resumed at frame " + std::to_string(engine::Time::frameCount()));
  };
  runner().StartCoroutine(follower());
  for (int i = 0; i < 5; ++i) {
    // Raised before each frame, so the condition first holds in frame 3. The follower resumes in
    // that frame too, not one later.
    ++counter;
    engine().RunFrame();
  }
  EXPECT_THAT(Journal(), ElementsAre("condition held at frame 3", "follower resumed at frame 3"));
}

TEST_F(RoutineTest, AnOperationResumesItsRoutineAndIsCancelledWhenTheRoutineIsStopped) {
  auto done = engine::AsyncOperation::Create();
  runner().StartCoroutine(runner().Await(done));
  engine().Step(2);
  // Completing between frames does not resume the routine on the spot; that happens within the
  // next frame, number 3.
  done->Complete();
  engine().RunFrame();
  EXPECT_THAT(Journal(), ElementsAre("operation finished at frame 3", "awaiter destroyed"));

  Journal().clear();
  auto pending = engine::AsyncOperation::Create();
  int cancels = 0;
  pending->SetCancelHandler([&cancels] { ++cancels; });
  runner().StartCoroutine(runner().Await(pending));
  engine().RunFrame();
  // Ending the awaiting routine is what cancels the operation, and this takes effect as the next
  // frame closes.
  engine::Object::Destroy(runner().gameObject());
  engine().Step(2);
  pending->Complete();  // arrives too late: nobody resumes
  engine().RunFrame();
  // The handler runs exactly once, and the late completion does not undo the cancelled state.
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(pending->isCancelled());
  EXPECT_THAT(Journal(), ElementsAre("awaiter destroyed"));
}

TEST_F(RoutineTest, ContinuationsRunAfterLateUpdateAndEndOfFrameLast) {
  runner().noteLateUpdate = true;
  runner().StartCoroutine(runner().Marks("a"));
  runner().StartCoroutine(runner().Marks("b"));
  engine().RunFrame();  // frame 1: the routines were started before it; NextFrame is due now
  // Both routines pass their NextFrame point before either reaches the end of the frame, and
  // within each phase they keep their starting order.
  EXPECT_THAT(Journal(), ElementsAre("LateUpdate", "a continuation", "b continuation",
                                     "a end of frame", "b end of frame"));
}

TEST_F(RoutineTest, StartingOnAnInactiveComponentRunsNothing) {
  runner().gameObject().SetActive(false);
  engine::Coroutine handle = runner().StartCoroutine(runner().Loop("never"));
  engine().Step(2);
  EXPECT_TRUE(handle.isDone());
  // The body was never entered: there is no step 0, and no sentinel was made whose destruction
  // could be noted.
  EXPECT_THAT(Journal(), ::testing::IsEmpty());
}

}  // namespace
