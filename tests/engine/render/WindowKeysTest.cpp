// The keys the window answers itself, the UI scale steps, the frame counter and the toast.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/gfx/DrawList.h"
#include "engine/render/FrameOverlay.h"
#include "engine/render/WindowShortcuts.h"
#include "engine/ui/Canvas.h"

namespace engine::render {
namespace {

// Left and right modifiers and the keypad keys are spread over the rows, so a check against only
// one side of Ctrl or Alt would fail. Ctrl+Alt+Enter yields None, so an extra modifier cancels the
// Alt+Enter shortcut.
TEST(WindowShortcuts, EachKeyWithItsModifiers) {
  struct Case {
    int key, mod;
    WindowShortcut want;
  } cases[] = {
      {SDLK_F3, KMOD_NONE, WindowShortcut::ToggleFps},
      {SDLK_F11, KMOD_NONE, WindowShortcut::ToggleFullscreen},
      {SDLK_RETURN, KMOD_LALT, WindowShortcut::ToggleFullscreen},
      {SDLK_KP_ENTER, KMOD_RALT, WindowShortcut::ToggleFullscreen},
      {SDLK_F12, KMOD_NONE, WindowShortcut::Screenshot},
      {SDLK_EQUALS, KMOD_LCTRL, WindowShortcut::UiScaleUp},
      {SDLK_KP_PLUS, KMOD_RCTRL, WindowShortcut::UiScaleUp},
      {SDLK_MINUS, KMOD_LCTRL, WindowShortcut::UiScaleDown},
      {SDLK_0, KMOD_LCTRL, WindowShortcut::UiScaleReset},
      // Keys the game keeps: plain Enter presses the default button, plain minus is typed.
      {SDLK_RETURN, KMOD_NONE, WindowShortcut::None},
      {SDLK_RETURN, KMOD_LCTRL | KMOD_LALT, WindowShortcut::None},
      {SDLK_MINUS, KMOD_NONE, WindowShortcut::None},
      {SDLK_0, KMOD_NONE, WindowShortcut::None},
      {SDLK_a, KMOD_LCTRL, WindowShortcut::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShortcutOf(c.key, c.mod), c.want) << SDL_GetKeyName(c.key) << " mod " << c.mod;
}

// The sizes are 1, 1.25, 1.5 and 2, and a step past either end stays there. A value between sizes
// still lands on one: 1.3 going up gives 1.5. Zero and NaN count as 1 before the step, so going up
// gives 1.25, while 7 ends at 2.
TEST(WindowShortcuts, UiScaleStepsStayOnTheFourSizes) {
  struct Case {
    float from;
    int direction;
    float want;
  } cases[] = {{1, 1, 1.25f}, {1.25f, 1, 1.5f}, {1.5f, 1, 2},    {2, 1, 2},
               {2, -1, 1.5f}, {1, -1, 1},       {1.3f, 1, 1.5f}, {0, 1, 1.25f},
               {-4, -1, 1},   {7, 1, 2},        {NAN, 1, 1.25f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(StepUiScale(c.from, c.direction), c.want) << c.from << " " << c.direction;
  // 1.4 lies 0.1 from 1.5 and 0.15 from 1.25, so it goes up.
  EXPECT_FLOAT_EQ(NearestUiScale(1.4f), 1.5f);
  EXPECT_FLOAT_EQ(NearestUiScale(-1), 1);
  // Infinity is treated as no usable value and gives 1, not the largest size.
  EXPECT_FLOAT_EQ(NearestUiScale(INFINITY), 1);
}

// The scale is one static value shared by all canvases. The same canvas object is asked again
// after each change, so its factor must follow without the canvas being made anew.
TEST(UiScale, MultipliesEveryCanvasScale) {
  ui::Canvas canvas;
  ui::Canvas::SetUiScale(1);
  const float plain = canvas.scaleFactor();
  ui::Canvas::SetUiScale(1.5f);
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), plain * 1.5f);
  ui::Canvas::SetUiScale(0);  // nonsense falls back to 1
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), plain);
}

TEST(FrameOverlay, TheCounterShowsFramesASecondAndTheirWork) {
  FrameOverlay overlay;
  EXPECT_TRUE(overlay.fpsText().empty());
  // 31 calls mark 30 intervals of 1/60 second, which is half a second, and 30 / 0.5 = 60 fps. Each
  // frame reports 2.0 ms of work, so the average is 2.0 as well.
  for (int i = 0; i <= 30; ++i) overlay.CountFrame(10.0 + i / 60.0, 2.0);
  EXPECT_EQ(overlay.fpsText(), "60 fps \u00b7 2.0 ms");
}

TEST(FrameOverlay, DrawsOnlyWhatIsShownAndTheToastGoesAfterItsTime) {
  FrameOverlay overlay;
  gfx::DrawList list;
  list.Reset(1280, 720);
  gfx::Painter painter(list);
  // The counter is fed first, so the empty list below comes from its being hidden and not from a
  // lack of numbers.
  for (int i = 0; i <= 30; ++i) overlay.CountFrame(i / 60.0, 1.0);
  overlay.Record(painter, 1.0);
  EXPECT_TRUE(list.commands.empty()) << "the counter is hidden until F3";

  overlay.SetFpsVisible(true);
  overlay.Record(painter, 1.0);
  const std::size_t counter = list.commands.size();
  EXPECT_GT(counter, 1u);

  overlay.ShowToast("Screenshot saved to /tmp/x.png", 5.0);
  // The times are passed in, so the end of the toast is tested 0.1 seconds to either side without
  // waiting.
  EXPECT_EQ(overlay.toast(5.0 + FrameOverlay::kToastSeconds - 0.1),
            "Screenshot saved to /tmp/x.png");
  EXPECT_EQ(overlay.toast(5.0 + FrameOverlay::kToastSeconds + 0.1), "");
  // Each count starts from a reset list, so it can be compared with that of the counter alone. The
  // toast began at 5.0: at 6.0 it adds commands, at 9.0 it no longer does. This holds while
  // kToastSeconds lies between 1 and 4.
  list.Reset(1280, 720);
  overlay.Record(painter, 6.0);
  EXPECT_GT(list.commands.size(), counter);
  list.Reset(1280, 720);
  overlay.Record(painter, 9.0);
  EXPECT_EQ(list.commands.size(), counter);
}

}  // namespace
}  // namespace engine::render
