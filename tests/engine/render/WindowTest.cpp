// The game window on a real display (CTest runs these under a virtual one): what it shows agrees
// with the headless frame, unchanged frames are not drawn again, and the window keeps its size,
// mode and UI scale in the stored preferences.
#include "engine/render/Window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "TempFolder.h"
#include "FrameCompare.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Screen.h"
#include "engine/gfx/Sprite.h"
#include "engine/render/FrameOverlay.h"
#include "engine/render/Renderer.h"
#include "engine/render/WindowShortcuts.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"

namespace engine::render {
namespace {

// Toasts are timed on the real clock.
double Now() {
  // The steady clock does not jump when the system time is set, and it is given here in seconds,
  // as toast() takes them.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Window, settings, preferences and UI scale are partly static state, so each test starts from
// cleared values and puts the shared ones back. Tests call OpenWindow before LoadShowcase, and may
// call CloseWindow and OpenWindow again to act out a restart.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once, but TearDown still runs, so it has to cope with an engine and
    // a window that were never made.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      GTEST_SKIP() << "no display (CTest runs this under xvfb-run)";
    PlayerPrefs::DeleteAll();
    Settings::Clear();
    ui::Canvas::SetUiScale(1);
    RegisterComponents();
    Input::Reset();
    content_ = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  }
  void TearDown() override {
    // Detach comes while the engine is alive, then the engine goes, and the window last.
    if (engine_) Detach();
    engine_.reset();
    window_.reset();
    ui::Canvas::SetUiScale(1);
    Settings::Clear();
    Screen::Set(1280, 720);
  }

  // The size is only what is asked for; a size stored in the preferences wins over it.
  void OpenWindow(int width = 1280, int height = 720) {
    window_ = std::make_unique<Window>();
    std::string error;
    ASSERT_TRUE(window_->Open("Velmora test", width, height, error)) << error;
  }
  void CloseWindow() {
    if (engine_) Detach();
    engine_.reset();
    window_.reset();
  }
  // Needs an open window, because its events are pumped before each frame. Three frames run so
  // that the scene has settled before it is looked at.
  void LoadShowcase() {
    EngineOptions options;
    options.contentRoot = content_;
    engine_ = std::make_unique<Engine>(options);
    Attach(*engine_);
    engine_->LoadSceneNow("Showcase");
    for (int i = 0; i < 3; ++i) {
      window_->PumpEvents(*engine_);
      engine_->RunFrame();
    }
  }

  std::filesystem::path content_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(WindowTest, AScreenInTheWindowLooksAsItDoesHeadless) {
  for (const char* renderer : {"software", "accelerated"}) {
    SCOPED_TRACE(renderer);
    // The renderer is chosen before the window opens. What was really opened is read from
    // rendererName() further down, so the tolerance fits the renderer in use even if it is not the
    // one asked for.
    Settings::Set("renderer", renderer);
    OpenWindow();
    ASSERT_EQ(Screen::width(), 1280);
    ASSERT_EQ(Screen::height(), 720);
    LoadShowcase();
    const auto shown = window_->Capture();
    ASSERT_TRUE(shown) << window_->rendererName();
    // No engine frame runs between the two pictures, so both show the same moment of the scene.
    const gfx::Bitmap headless = RenderFrame();
    const auto d = velmora_test::Compare(*shown, headless);
    // The software renderer draws as the headless frame does; a graphics card filters stretched
    // pictures on its own, so their edges may differ a little.
    const bool same = window_->rendererName() == "software";
    EXPECT_LT(d.meanLevels, same ? 0.1 : 2.0) << d << " with " << window_->rendererName();
    EXPECT_LT(d.farShare, same ? 0.0005 : 0.005) << d << " with " << window_->rendererName();
    CloseWindow();
  }
}

// DrawFrame returns whether it drew. Each change is therefore followed by a true, and a call with
// nothing new since the last drawing must give false.
TEST_F(WindowTest, UnchangedFramesAreNotDrawnAgain) {
  OpenWindow();
  LoadShowcase();
  EXPECT_TRUE(window_->DrawFrame());
  engine_->RunFrame();
  EXPECT_FALSE(window_->DrawFrame()) << "nothing changed";
  // Forcing draws even though the frame is the same as the one on screen.
  EXPECT_TRUE(window_->DrawFrame(/*force=*/true));

  GameObject* button = GameObject::FindByPath("Canvas/Character/ReadyButton");
  ASSERT_NE(button, nullptr);
  auto* label = button->GetComponentInChildren<ui::Text>();
  ASSERT_NE(label, nullptr);
  label->text = "Wait";
  engine_->RunFrame();
  EXPECT_TRUE(window_->DrawFrame()) << "a label changed";
  // The draw just before has used up the change, so no further one is due.
  EXPECT_FALSE(window_->DrawFrame());

  window_->Apply(WindowShortcut::ToggleFps);  // F3
  EXPECT_TRUE(FrameOverlay::Get().fpsVisible());
  // 41 calls cover two thirds of a second, enough for the counter to have a number to show.
  for (int i = 0; i <= 40; ++i) FrameOverlay::Get().CountFrame(100 + i / 60.0, 1.0);
  EXPECT_TRUE(window_->DrawFrame()) << "the frame counter appeared";
  window_->Apply(WindowShortcut::ToggleFps);
  EXPECT_FALSE(FrameOverlay::Get().fpsVisible());
  EXPECT_TRUE(window_->DrawFrame()) << "the frame counter went";
}

// After each change the picture built up by partial redraws is compared with one drawn whole. An
// area that was missed would keep old pixels and show up as a difference.
TEST_F(WindowTest, RedrawingOnlyWhatChangedLeavesTheSamePictureAsAWholeFrame) {
  Settings::Set("renderer", "software");
  OpenWindow();
  LoadShowcase();
  ASSERT_TRUE(window_->DrawFrame());
  GameObject* button = GameObject::FindByPath("Canvas/Character/ReadyButton");
  ASSERT_NE(button, nullptr);
  auto* label = button->GetComponentInChildren<ui::Text>();
  ASSERT_NE(label, nullptr);
  GameObject* hero = GameObject::Find("Player");
  ASSERT_NE(hero, nullptr);
  // The order matters: the long label spreads beyond the short one, and the empty one must then
  // clear all that the long one covered.
  for (const char* text : {"Wait", "A much longer label than before", ""}) {
    SCOPED_TRACE(text);
    label->text = text;
    Vector3 p = hero->transform().position();
    hero->transform().SetPosition({p.x + 0.37f, p.y, p.z});  // a world sprite moves too
    engine_->RunFrame();
    ASSERT_TRUE(window_->DrawFrame());
    // Read back before Capture, so that it holds what the partial redraw left in the window.
    const auto partly = window_->ReadBack();
    const auto whole = window_->Capture();
    ASSERT_TRUE(partly && whole);
    const auto d = velmora_test::Compare(*partly, *whole, 0);
    // Both pictures come from the same software renderer, so no share of differing pixels is
    // allowed, unlike in the comparison with the headless frame.
    EXPECT_EQ(d.farShare, 0) << d;
  }
}

TEST_F(WindowTest, SizeAndFullScreenAreKeptInThePreferences) {
  PlayerPrefs::SetInt("windowWidth", 900);
  PlayerPrefs::SetInt("windowHeight", 500);
  // OpenWindow asks for 1280 by 720, so 900 by 500 can only have come from the preferences.
  OpenWindow();
  EXPECT_EQ(Screen::width(), 900);
  EXPECT_EQ(Screen::height(), 500);
  EXPECT_FALSE(window_->fullscreen());

  window_->Apply(WindowShortcut::ToggleFullscreen);  // F11 or Alt+Enter
  EXPECT_TRUE(window_->fullscreen());
  EXPECT_EQ(PlayerPrefs::GetInt("windowFullscreen"), 1);
  CloseWindow();
  // The windowed size stays stored while the window fills the screen.
  EXPECT_EQ(PlayerPrefs::GetInt("windowWidth"), 900);

  // The new window gets no word about the mode from the test, so full screen must come from the
  // stored flag.
  OpenWindow();
  EXPECT_TRUE(window_->fullscreen());
  window_->SetFullscreen(false);
  EXPECT_EQ(PlayerPrefs::GetInt("windowFullscreen"), 1 - 1);
  CloseWindow();
  OpenWindow();
  EXPECT_FALSE(window_->fullscreen());
  // The width from before full screen is back, so the size of the full screen was not stored over
  // it.
  EXPECT_EQ(Screen::width(), 900);
}

TEST_F(WindowTest, UiScaleStepsAreStoredAndComeBack) {
  OpenWindow();
  window_->Apply(WindowShortcut::UiScaleUp);
  EXPECT_FLOAT_EQ(ui::Canvas::uiScale(), 1.25f);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("uiScale"), 1.25f);
  EXPECT_EQ(FrameOverlay::Get().toast(Now()), "UI scale 1.25\u00d7");
  window_->Apply(WindowShortcut::UiScaleUp);
  CloseWindow();
  // The static scale outlives the window. Setting it to 1 makes sure that the 1.5 read below (1 to
  // 1.25 to 1.5 in two steps) was loaded from the preferences.
  ui::Canvas::SetUiScale(1);
  OpenWindow();
  EXPECT_FLOAT_EQ(ui::Canvas::uiScale(), 1.5f);
  window_->Apply(WindowShortcut::UiScaleReset);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("uiScale"), 1.f);
}

TEST_F(WindowTest, F12SavesAScreenshotInThePicturesFolderAndSaysWhere) {
  velmora_test::TempFolder tmp;
  const auto pictures = tmp.path() / "Pictures";
  const char* before = std::getenv("XDG_PICTURES_DIR");
  // Copied into a string, because the pointer from getenv may no longer hold once setenv has
  // changed the variable.
  const std::string saved = before ? before : "";
  ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  OpenWindow();
  LoadShowcase();
  window_->Apply(WindowShortcut::Screenshot);
  // The variable belongs to the whole process, so it is restored right after the screenshot,
  // before any assertion can leave the test.
  if (before)
    ::setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
  else
    ::unsetenv("XDG_PICTURES_DIR");

  std::filesystem::path file;
  // The folder did not exist before, so its only entry is the new screenshot. If it had not been
  // created, the iterator would throw.
  for (const auto& entry : std::filesystem::directory_iterator(pictures)) file = entry.path();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.extension(), ".png");
  std::string error;
  EXPECT_TRUE(gfx::Bitmap::Load(file, &error)) << error;
  EXPECT_EQ(FrameOverlay::Get().toast(Now()), "Screenshot saved to " + file.string());
  // The toast is on screen, at the bottom, and not in the screenshot itself.
  const auto withToast = window_->Capture(/*withOverlay=*/true);
  auto inFile = gfx::Bitmap::Load(file, &error);
  ASSERT_TRUE(withToast && inFile);
  const auto plain = window_->Capture();
  ASSERT_TRUE(plain);
  // The saved file matches a capture without the overlay, so the toast that announces it is not
  // part of it.
  EXPECT_LT(velmora_test::Compare(*plain, *inFile).meanLevels, 0.1);
  int changedBelow = 0, changedAbove = 0;
  // Splits the differing pixels at three quarters of the height: at 720 rows, y from 541 on counts
  // as below. The toast must change more than 1000 pixels there and none above.
  for (int y = 0; y < plain->height(); ++y)
    for (int x = 0; x < plain->width(); ++x)
      if (!(plain->at(x, y) == withToast->at(x, y)))
        ++(y > plain->height() * 3 / 4 ? changedBelow : changedAbove);
  EXPECT_GT(changedBelow, 1000);
  EXPECT_EQ(changedAbove, 0);
}

}  // namespace
}  // namespace engine::render
