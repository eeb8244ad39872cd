// The frame as recorded drawing commands, played through SDL's software renderer: it shows what
// our own rasterizer draws from the same tree, and a frame that did not change records the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "FrameCompare.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/Screen.h"
#include "engine/gfx/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Input.h"
#include "engine/ui/Look.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/world/WorldRenderer.h"

namespace engine::render {
namespace {

class FrameRecording : public ::testing::Test {
 protected:
  FrameRecording() {
    RegisterComponents();
    Screen::Set(1280, 720);
    Input::Reset();
    const auto content = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    EngineOptions options;
    options.contentRoot = content;
    engine_ = std::make_unique<Engine>(options);
    Attach(*engine_);
    engine_->LoadSceneNow("Showcase");
    engine_->Step(3);
  }
  ~FrameRecording() override {
    Detach();
    engine_.reset();
  }

  // The tree drawn straight into a picture by our own rasterizer.
  static gfx::Bitmap Rasterized() {
    gfx::Bitmap frame(Screen::width(), Screen::height());
    gfx::Painter painter(frame);
    world::WorldRenderer world;
    if (!world.Draw(painter)) frame.Clear(ui::look::kNight);
    ui::UiSystem::Get().Draw(painter);
    return frame;
  }

  std::unique_ptr<Engine> engine_;
};

TEST_F(FrameRecording, SdlsSoftwareRendererDrawsWhatOurRasterizerDraws) {
  const gfx::Bitmap reference = Rasterized();
  const gfx::Bitmap played = RenderFrame();
  const auto d = velmora_test::Compare(reference, played);
  // Edges of stretched pictures land on whole pixels, and text is the same glyphs at the same
  // places: the two may differ a little along edges, never in what is shown.
  EXPECT_LT(d.meanLevels, 1.0) << d;
  EXPECT_LT(d.farShare, 0.003) << d;
}

TEST_F(FrameRecording, AnUnchangedTreeRecordsTheSameFrameAndAChangeShows) {
  gfx::DrawList first, second;
  RecordFrame(first);
  engine_->RunFrame();
  RecordFrame(second);
  EXPECT_FALSE(first.commands.empty());
  EXPECT_EQ(first, second);

  GameObject* button = GameObject::FindByPath("Canvas/Character/ReadyButton");
  ASSERT_NE(button, nullptr);
  auto* label = button->GetComponentInChildren<ui::Text>();
  ASSERT_NE(label, nullptr);
  label->text += "!";
  engine_->RunFrame();
  RecordFrame(second);
  EXPECT_NE(first, second);
}

TEST_F(FrameRecording, APictureRepaintedInPlaceIsAChange) {
  // The same picture object, changed: its commands name a new version, so it is drawn again.
  gfx::Bitmap picture(8, 8);
  picture.Clear({200, 30, 30, 255});
  gfx::DrawList before, after;
  before.Reset(16, 16);
  after.Reset(16, 16);
  gfx::Painter(before).DrawImage(&picture, {0, 0, 16, 16}, {255, 255, 255, 255});
  picture.at(3, 3) = {0, 0, 0, 255};
  gfx::Painter(after).DrawImage(&picture, {0, 0, 16, 16}, {255, 255, 255, 255});
  EXPECT_NE(before, after);
  const gfx::Bitmap& shown = DrawInSoftware(after);
  EXPECT_LT(shown.at(7, 7).r, 120);  // the darkened pixel, stretched twice
  EXPECT_GT(shown.at(1, 14).r, 190);
}

TEST_F(FrameRecording, CommandsOutsideTheClipAreNotRecorded) {
  gfx::DrawList list;
  list.Reset(100, 100);
  gfx::Painter painter(list);
  painter.SetClip({0, 0, 50, 50});
  painter.FillRect({60, 60, 90, 90}, {255, 0, 0, 255});
  painter.FillRect({10, 10, 20, 20}, {255, 0, 0, 0});  // clear: draws nothing
  painter.FillRect({40, 40, 70, 70}, {0, 255, 0, 255});
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].clip, (gfx::RectI{0, 0, 50, 50}));
  const gfx::Bitmap& shown = DrawInSoftware(list);
  EXPECT_EQ(shown.at(45, 45).g, 255);
  EXPECT_EQ(shown.at(55, 55).g, 0);  // clipped
}

}  // namespace
}  // namespace engine::render

#include "engine/world/Camera.h"
#include "engine/world/Grid.h"

namespace engine::render {
namespace {

TEST_F(FrameRecording, AKeptTileMapDrawingFollowsItsCellsAndTheCamera) {
  ASSERT_FALSE(world::Tilemap::all().empty());
  world::Tilemap* map = world::Tilemap::all().front();
  world::Camera* cam = world::Camera::main();
  ASSERT_TRUE(map && cam);
  // A cell in the middle of the screen.
  const Vector3 centre = cam->ScreenToWorldPoint({640, 360, 0});
  const Vector3Int cell = map->WorldToCell(centre);
  gfx::DrawList before, after;
  RecordFrame(before);
  const gfx::Bitmap was = RenderFrame();

  auto shared = map->GetTileShared(cell);
  map->SetTile(cell, nullptr);
  RecordFrame(after);
  EXPECT_NE(before, after) << "a cleared cell";
  map->SetTile(cell, shared);
  RecordFrame(after);
  EXPECT_EQ(before, after) << "the cell back as it was";

  Vector3 p = cam->transform().position();
  cam->transform().SetPosition({p.x + 0.5f, p.y, p.z});
  RecordFrame(after);
  EXPECT_NE(before, after) << "the camera moved";
  // What is kept draws exactly what a fresh drawing would.
  cam->transform().SetPosition(p);
  RecordFrame(after);
  EXPECT_EQ(before, after);
  EXPECT_EQ(velmora_test::Compare(was, RenderFrame(), 0).farShare, 0);
  EXPECT_LT(velmora_test::Compare(Rasterized(), RenderFrame()).meanLevels, 1.0);
}

}  // namespace
}  // namespace engine::render
