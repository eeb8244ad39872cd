/*
 * Runs the real Showcase scene without a window and checks it from outside, through its pixels,
 * its pointer input and the driver's text commands. The fixture builds an engine on the source
 * tree's content, attaches the renderer, loads the scene and steps it three times before a test
 * body starts. Clicks go into the shared Input queue and take effect when the engine runs its next
 * frame. Objects are found by their path in the scene, so renaming them in the content breaks
 * these tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "TempFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/driver/Driver.h"
#include "engine/gfx/Screen.h"
#include "engine/gfx/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDriverCommands.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "engine/world/Animator.h"

namespace engine::render {
namespace {

class ShowcaseTest : public ::testing::Test {
 protected:
  ShowcaseTest() {
    RegisterComponents();
    Screen::Set(1280, 720);
    Input::Reset();
    EngineOptions options;
    options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    engine_ = std::make_unique<Engine>(options);
    Attach(*engine_);
    engine_->LoadSceneNow("Showcase");
    engine_->Step(3);
  }
  // The renderer is detached while the engine it was attached to still exists, and the engine is
  // destroyed after that.
  ~ShowcaseTest() override {
    Detach();
    engine_.reset();
  }

  // Aims at the middle of the object's rectangle on screen and queues move, press and release
  // together, so that a single RunFrame handles the whole click. The transform must be a
  // RectTransform, because the cast is not checked.
  void ClickAt(GameObject& o) {
    const Rect r = ui::UiSystem::ScreenRect(static_cast<RectTransform&>(o.transform()));
    Input::QueuePointerMove({r.x + r.width / 2, r.y + r.height / 2});
    Input::QueuePointerButton(0, true);
    Input::QueuePointerButton(0, false);
    engine_->RunFrame();
  }

  std::unique_ptr<Engine> engine_;
};

TEST_F(ShowcaseTest, HeadlessScreenshotShowsTheWholeScene) {
  velmora_test::TempFolder tmp;
  const auto file = tmp.path() / "showcase.png";
  std::string error;
  ASSERT_TRUE(SaveScreenshot(file, &error)) << error;
  auto shot = gfx::Bitmap::Load(file, &error);
  ASSERT_TRUE(shot) << error;
  ASSERT_EQ(shot->width(), 1280);
  ASSERT_EQ(shot->height(), 720);
  // Not blank: many colours, spread over the frame (world, panels, text).
  std::set<std::uint32_t> colours;
  int cornersDiffer = 0;
  // Every third pixel both ways gives 427 x 240 = 102480 samples, enough to judge the frame
  // without reading all of it.
  for (int y = 0; y < 720; y += 3)
    for (int x = 0; x < 1280; x += 3) {
      const auto p = shot->at(x, y);
      // Keeps the top five bits of each channel and packs them into 15 bits, so red 255 becomes 31
      // << 10 = 31744. Shades that differ only in the low three bits count as one colour, which
      // keeps slight gradients from inflating the total.
      colours.insert(p.r >> 3 << 10 | p.g >> 3 << 5 | p.b >> 3);
    }
  // Four points near the corners and the centre are compared with one point low in the middle. Two
  // that differ are enough, so parts of the scene may share a colour.
  for (auto [x, y] : {std::pair{5, 5}, {1275, 5}, {5, 715}, {1275, 715}, {640, 360}})
    cornersDiffer += !(shot->at(x, y) == shot->at(640, 700));
  EXPECT_GT(colours.size(), 500u);
  EXPECT_GE(cornersDiffer, 2);
}

TEST_F(ShowcaseTest, SceneWidgetsAnswerThePointer) {
  // A button bound in the file triggers the hero's attack.
  auto* hero = GameObject::FindComponent<world::Animator>("Player");
  ASSERT_NE(hero, nullptr);
  ASSERT_EQ(hero->currentState(), "Idle");
  ClickAt(*GameObject::FindByPath("Canvas/Character/ReadyButton"));
  EXPECT_EQ(hero->currentState(), "Attack");
  // The length must be that of the attack's clip, which shows that the clip changed along with the
  // state name.
  EXPECT_FLOAT_EQ(hero->currentClipLength(), 0.6f);

  // Block toggles form one group.
  GameObject* legs = GameObject::FindByPath("Canvas/Character/toggleGroupBlock/Legs");
  ASSERT_NE(legs, nullptr);
  ClickAt(*legs);
  auto* group =
      GameObject::FindComponentByPath<ui::ToggleGroup>("Canvas/Character/toggleGroupBlock");
  ASSERT_NE(group, nullptr);
  // Switching Legs on must have switched off whichever toggle of the group was on before.
  ASSERT_EQ(group->ActiveToggles().size(), 1u);
  EXPECT_EQ(group->ActiveToggles()[0]->gameObject().name(), "Legs");

  // The escaped player name stays text.
  auto* line = GameObject::FindComponentByPath<ui::Text>(
      "Canvas/Chat/ScrollMsg/Viewport/messagesContentGeneral/Line2");
  ASSERT_NE(line, nullptr);
  // The stored text must still hold the escaped bracket; turned back into "<" it could be read as
  // a colour tag.
  EXPECT_NE(line->text.find("&lt;color=red>Evil"), std::string::npos);
}

TEST_F(ShowcaseTest, ToggleCommandAnswersWhenTheClickTookTheToggleAway) {
  RegisterUiDriverCommands();
  GameObject* tab = GameObject::FindByPath("Canvas/Chat/Tabs/LOCAL");
  ASSERT_NE(tab, nullptr);
  // Like a tab that leaves the screen: switching it on destroys the chat panel.
  auto* toggle = tab->GetComponent<ui::Toggle>();
  ASSERT_NE(toggle, nullptr);
  // The listener destroys the panel that holds the toggle while the command's click is still being
  // handled. The lookup is tested for null, so a further change after the panel has gone does
  // nothing.
  toggle->onValueChanged.AddListener([](const Arg&) {
    if (GameObject* chat = GameObject::FindByPath("Canvas/Chat")) Object::Destroy(*chat);
  });
  const std::string answer =
      driver::Dispatch(R"({"id":1,"cmd":"toggle","path":"Canvas/Chat/Tabs/LOCAL","on":true})");
  // The click counts as carried out (ok is true), while the result is false because no toggle is
  // left to be on.
  EXPECT_EQ(answer, R"({"id":1,"ok":true,"result":false})");
  EXPECT_EQ(GameObject::FindByPath("Canvas/Chat"), nullptr);
}

}  // namespace
}  // namespace engine::render
