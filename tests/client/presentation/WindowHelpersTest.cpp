// The helpers of many windows: arrows that scroll a list while held, and the opening animation,
// on the virtual clock.
#include <gtest/gtest.h>

#include "PointerFixture.h"
#include "client/presentation/AnimationUI.h"
#include "client/presentation/PresentationComponents.h"
#include "client/presentation/ScrollButton.h"
#include "client/presentation/ScrollRectScript.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/gfx/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/UiSystem.h"

namespace velmora_test {
namespace {

using engine::GameObject;
using engine::Input;
using engine::RectTransform;

// Checks the scroll arrows and the window opening animation by queueing input, stepping frames or
// advancing the virtual clock, and reading back positions, scales and alpha. MakeList builds a
// canvas with a list and two arrows that share one scroll script, and leaves the list at its top,
// where the normalized position is 1; the end is 0. Queued input takes effect in the next step, so
// a test queues first and then steps. The animation test builds its own window and needs no list.
class WindowHelpersTest : public PointerTest {
 protected:
  void RegisterComponents() override { velmora::RegisterPresentationComponents(); }
  static GameObject& Rect(const char* name, GameObject* parent, engine::Vector2 at,
                          engine::Vector2 size) {
    GameObject& o = GameObject::Create(name, parent ? &parent->transform() : nullptr);
    // Every object made here gets a RectTransform, which the casts of transform() to RectTransform
    // in this fixture and its tests depend on.
    auto& rt = o.AddComponent<RectTransform>();
    rt.SetAnchoredPosition(at);
    rt.SetSizeDelta(size);
    return o;
  }
  // A list taller than its view with an arrow on each side; the view starts at the top.
  void MakeList() {
    GameObject& canvas = Rect("Canvas", nullptr, {0, 0}, {1280, 720});
    canvas.AddComponent<engine::ui::Canvas>();
    GameObject& view = Rect("View", &canvas, {0, 0}, {400, 300});
    GameObject& viewport = Rect("Viewport", &view, {0, 0}, {400, 300});
    // The content is 1300 tall in a view of 300, so 1000 units are out of sight and a change of
    // 0.05 in position moves the list by 50.
    GameObject& content = Rect("Content", &viewport, {0, 0}, {400, 1300});
    content.AddComponent<engine::ui::Image>();
    scroll_ = &view.AddComponent<engine::ui::ScrollRect>();
    scroll_->viewport = &static_cast<RectTransform&>(viewport.transform());
    scroll_->content = &static_cast<RectTransform&>(content.transform());
    scroll_->horizontal = false;
    script_ = &view.AddComponent<velmora::ScrollRectScript>();
    // The distance of one step in normalized position: twenty steps lead from the top to the end.
    // The expected positions in the tests count these steps.
    script_->sencetive = 0.05f;
    for (const bool down : {false, true}) {
      GameObject& arrow =
          Rect(down ? "Down" : "Up", &canvas, {240, down ? -120.f : 120.f}, {40, 40});
      arrow.AddComponent<engine::ui::Image>();
      arrow.AddComponent<engine::ui::Button>();
      auto& b = arrow.AddComponent<velmora::ScrollButton>();
      b.scrollRect = script_;
      b.isDownButton = down;
    }
    engine().Step(2);
    // Set after two frames, once the sizes that the position is worked out from are in place.
    scroll_->SetVerticalNormalizedPosition(1);
    engine().Step(1);
  }
  // Turns an offset from the centre of the 1280 by 720 canvas into a screen point: {240, -120}
  // becomes {880, 240}, the middle of the down arrow.
  static engine::Vector2 At(engine::Vector2 fromCentre) {
    return {640 + fromCentre.x, 360 + fromCentre.y};
  }
  float Position() const { return scroll_->verticalNormalizedPosition(); }

  engine::ui::ScrollRect* scroll_ = nullptr;
  velmora::ScrollRectScript* script_ = nullptr;
};

TEST_F(WindowHelpersTest, AHeldArrowScrollsAStepAFrameUntilThePointerIsReleased) {
  MakeList();
  ASSERT_NEAR(Position(), 1.f, 1e-4f);
  Input::QueuePointerMove(At({240, -120}));
  Input::QueuePointerButton(0, true);
  engine().Step(1);  // pressed: the first step
  engine().Step(3);  // held
  // One frame for the press and three held make four steps, 1 - 4 * 0.05 = 0.8.
  EXPECT_NEAR(Position(), 1.f - 4 * 0.05f, 1e-3f);
  EXPECT_TRUE(script_->MouseDown);
  EXPECT_TRUE(script_->ButtonDownd);
  Input::QueuePointerButton(0, false);
  engine().Step(1);
  // Read after the release frame, so the check does not depend on whether that frame still
  // scrolls.
  const float released = Position();
  engine().Step(5);
  EXPECT_FLOAT_EQ(Position(), released) << "scrolling stops with the release";
  EXPECT_FALSE(script_->MouseDown);
  EXPECT_FALSE(script_->ButtonDownd);

  // Held long enough, the view stops at its end.
  Input::QueuePointerButton(0, true);
  // From about 0.8 some sixteen steps reach the end. Forty would overshoot it, so an exact 0 shows
  // that the position is clamped.
  engine().Step(40);
  EXPECT_FLOAT_EQ(Position(), 0.f);
  Input::QueuePointerButton(0, false);
  engine().Step(1);

  // The up arrow brings it back.
  Input::QueuePointerMove(At({240, 120}));
  Input::QueuePointerButton(0, true);
  engine().Step(2);
  Input::QueuePointerButton(0, false);
  engine().Step(1);
  EXPECT_NEAR(Position(), 2 * 0.05f, 1e-3f);
}

TEST_F(WindowHelpersTest, DownWinsWhenBothDirectionsAreHeldAndTheBoundOperationsScroll) {
  MakeList();
  script_->ButtonUpIsPressed();
  script_->ButtonDownIsPressed();
  engine().Step(2);
  EXPECT_NEAR(Position(), 1.f - 2 * 0.05f, 1e-3f);
  // Ends the scrolling per frame, so the direct calls below account for all further movement. Each
  // moves the view at once, without a step: 0.9 to 0.85, then up twice to 0.95.
  script_->MouseDown = false;
  script_->ScrollDown();
  EXPECT_NEAR(Position(), 1.f - 3 * 0.05f, 1e-3f);
  script_->ScrollUp();
  script_->ScrollUp();
  EXPECT_NEAR(Position(), 1.f - 1 * 0.05f, 1e-3f);
}

TEST_F(WindowHelpersTest, AKeyboardPressOfAnArrowMovesTheViewOneStep) {
  MakeList();
  GameObject* down = GameObject::Find("Canvas/Down");
  ASSERT_NE(down, nullptr);
  engine::ui::EventSystem::current().SetSelectedGameObject(down);
  Input::QueueKey(engine::KeyCode::Return);
  engine().Step(1);
  // A key press moves ten times the distance of one held frame, from 1 to 0.5, in a single go.
  EXPECT_NEAR(Position(), 1.f - 10 * 0.05f, 1e-3f);
  engine().Step(3);
  EXPECT_NEAR(Position(), 1.f - 10 * 0.05f, 1e-3f) << "a key press does not hold the arrow";
}

TEST_F(WindowHelpersTest, AShownWindowGrowsAndFadesInOverHalfASecondEachTimeItOpens) {
  GameObject& canvas = Rect("Canvas", nullptr, {0, 0}, {1280, 720});
  canvas.AddComponent<engine::ui::Canvas>();
  GameObject& window = Rect("Window", &canvas, {0, 40}, {600, 400});
  // Hidden before the animation components are added, so the first opening in the loop is also the
  // first time they see the window shown.
  window.SetActive(false);
  auto& animation = window.AddComponent<engine::ui::UiAnimation>();
  window.AddComponent<velmora::AnimationUI>();
  ASSERT_FLOAT_EQ(animation.duration, 0.5f);
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    window.SetActive(true);
    auto* group = window.GetComponent<engine::ui::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // Checked before any step: the start state is applied on activation itself, so the window is
    // not drawn at full size first.
    EXPECT_FLOAT_EQ(window.transform().localScale().x, animation.fromScale);
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    // Half of the 0.5 s has passed. Only strict bounds are checked, which leaves the shape of the
    // curve free.
    engine().Advance(0.25);
    EXPECT_TRUE(animation.isPlaying());
    EXPECT_GT(window.transform().localScale().x, animation.fromScale);
    EXPECT_LT(window.transform().localScale().x, 1.f);
    EXPECT_GT(group->alpha, 0.f);
    EXPECT_LT(group->alpha, 1.f);
    // Brings the total to 0.55 s, just past the end.
    engine().Advance(0.3);
    EXPECT_FALSE(animation.isPlaying());
    EXPECT_FLOAT_EQ(window.transform().localScale().x, 1.f);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    // The window sits off the centre at {0, 40}, so an animation that reset the position would be
    // noticed.
    EXPECT_EQ(static_cast<RectTransform&>(window.transform()).anchoredPosition(),
              (engine::Vector2{0, 40}));
    window.SetActive(false);
  }
  // Hidden half-way, it comes back at rest and opens again from the start.
  window.SetActive(true);
  engine().Advance(0.1);
  window.SetActive(false);
  EXPECT_FLOAT_EQ(window.transform().localScale().x, 1.f);
  window.SetActive(true);
  EXPECT_FLOAT_EQ(window.transform().localScale().x, animation.fromScale);
}

}  // namespace
}  // namespace velmora_test
