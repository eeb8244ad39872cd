// An image drawn inverted against its mask: only outside the mask's rectangle (and inside the
// masks above it), in the software rasterizer and in the frame played from the draw list alike,
// and hit by the pointer only where it is seen.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/gfx/Bitmap.h"
#include "engine/gfx/Painter.h"
#include "engine/gfx/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/UiSystem.h"

namespace engine::render {
namespace {

constexpr gfx::Rgba8 kBackdrop{10, 20, 30, 255};
constexpr gfx::Rgba8 kDim{200, 40, 40, 255};

class RevertMaskTest : public ::testing::Test {
 protected:
  RevertMaskTest() {
    RegisterComponents();
    Screen::Set(400, 300);
    Input::Reset();
    engine_ = std::make_unique<Engine>();
    Attach(*engine_);
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<RectTransform>();
    auto& c = canvas.AddComponent<ui::Canvas>();
    // Equal to the screen size, so one canvas unit is one pixel.
    c.referenceResolution = {400, 300};
    Rect(canvas, "Backdrop", {0, 0}, {400, 300}).AddComponent<ui::Image>().color =
        Colour(kBackdrop);
    // An outer mask (the left 300 pixels), a window-sized inner mask, and the inverted image
    // stretched over the whole screen inside both.
    outer_ = &Rect(canvas, "Outer", {-50, 0}, {300, 300});
    outer_->AddComponent<ui::RectMask2D>();
    // Positions are offsets between centres. The outer mask's centre is at x 200 - 50 = 150, so it
    // spans 0..300; the window's is at 150 + 50 = 200, so it spans 150..250.
    window_ = &Rect(*outer_, "Window", {50, 0}, {100, 80});
    window_->AddComponent<ui::RectMask2D>();
    // Centred at x 200 - 50 = 150 and 400 wide, it spans -50..350 and so covers the outer mask
    // completely.
    dim_ = &Rect(*window_, "Dim", {-50, 0}, {400, 300}).AddComponent<ui::RevertMask>();
    dim_->color = Colour(kDim);
    engine_->Step(1);
  }
  // The renderer is detached while its engine still exists. Input is static and is reset so that
  // nothing carries over into other tests.
  ~RevertMaskTest() override {
    Detach();
    engine_.reset();
    Input::Reset();
  }

  // Alpha is fixed at 1, which suits the two opaque colours above and lets the tests compare
  // pixels exactly.
  static Color Colour(gfx::Rgba8 c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, 1}; }
  static GameObject& Rect(GameObject& parent, const char* name, Vector2 at, Vector2 size) {
    GameObject& o = GameObject::Create(name, &parent.transform());
    auto& rt = o.AddComponent<RectTransform>();
    rt.SetAnchoredPosition(at);
    rt.SetSizeDelta(size);
    return o;
  }
  static gfx::Bitmap Rasterized() {
    gfx::Bitmap frame(Screen::width(), Screen::height());
    gfx::Painter painter(frame);
    ui::UiSystem::Get().Draw(painter);
    return frame;
  }
  static gfx::Rgba8 At(const gfx::Bitmap& b, int x, int y) {
    return gfx::Unpremultiply(b.at(x, y));
  }

  std::unique_ptr<Engine> engine_;
  GameObject* outer_ = nullptr;
  GameObject* window_ = nullptr;
  ui::RevertMask* dim_ = nullptr;
};

// Screen pixels (y down): the window covers x 150..250, y 110..190; the outer mask x 0..300.
struct Probe {
  int x, y;
  bool dimmed;
};
// The probes sit on both sides of the edges: x 149 is dimmed and 150 is not, y 109 is and 110 is
// not, y 189 is not and 190 is. The far edge is therefore exclusive, as it is for the outer mask,
// where x 299 is dimmed and 300 is not.
constexpr Probe kProbes[] = {
    {10, 10, true},    {299, 150, true},  {149, 150, true},  {200, 109, true},  {200, 190, true},
    {150, 150, false}, {200, 110, false}, {249, 189, false}, {300, 150, false}, {390, 10, false},
};

TEST_F(RevertMaskTest, DrawsOnlyOutsideItsMaskAndInsideTheMasksAbove) {
  // The directly rasterized frame and the one played from the draw list must both pass the same
  // probes.
  for (const gfx::Bitmap& frame : {Rasterized(), RenderFrame()}) {
    for (const Probe& p : kProbes) {
      SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
      EXPECT_EQ(At(frame, p.x, p.y), p.dimmed ? kDim : kBackdrop);
    }
  }
}

TEST_F(RevertMaskTest, IsHitOnlyWhereItIsSeen) {
  // The half pixel aims at the pixel's centre, and y is flipped: row 110 from the top becomes 300
  // - 110 - 0.5 = 189.5 from the bottom.
  for (const Probe& p : kProbes) {
    SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
    // Raycasts take the lower-left origin.
    GameObject* hit = ui::UiSystem::Get().Raycast(
        {static_cast<float>(p.x) + 0.5f, static_cast<float>(Screen::height() - p.y) - 0.5f});
    // The backdrop fills the screen, so where the inverted image lets the pointer through there is
    // still something to hit.
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit == &dim_->gameObject(), p.dimmed);
  }
}

TEST_F(RevertMaskTest, WithoutAMaskAboveItDrawsAsAPlainImage) {
  GameObject* canvas = outer_->transform().parentObject();
  ASSERT_NE(canvas, nullptr);
  dim_->gameObject().transform().SetParent(&canvas->transform(), false);
  engine_->Step(1);
  const gfx::Bitmap frame = Rasterized();
  // This pixel lay in the window's hole before the move. With no mask above the image there is no
  // hole left to cut.
  EXPECT_EQ(At(frame, 200, 150), kDim);
  EXPECT_EQ(At(frame, 10, 10), kDim);
}

TEST(RectSubtract, LeavesTheBandsAroundTheHole) {
  // Room for four pieces, the number left when the hole lies wholly inside.
  gfx::RectI out[4];
  struct Case {
    gfx::RectI a, hole;
    int pieces;
    int area;
  };
  // A 6 by 6 hole inside 10 by 10 leaves 100 - 36 = 64 in four bands. A hole reaching past the
  // edge counts only where it overlaps: from x 5 on it leaves one 5 by 10 band. A hole that misses
  // leaves the rectangle whole, and an empty rectangle leaves nothing.
  for (const Case& c :
       {Case{{0, 0, 10, 10}, {2, 2, 8, 8}, 4, 64}, Case{{0, 0, 10, 10}, {20, 20, 30, 30}, 1, 100},
        Case{{0, 0, 10, 10}, {-5, -5, 15, 15}, 0, 0}, Case{{0, 0, 10, 10}, {0, 0, 10, 5}, 1, 50},
        Case{{0, 0, 10, 10}, {5, -5, 15, 15}, 1, 50}, Case{{}, {0, 0, 1, 1}, 0, 0}}) {
    const int n = gfx::Subtract(c.a, c.hole, out);
    EXPECT_EQ(n, c.pieces);
    int area = 0;
    for (int i = 0; i < n; ++i) {
      EXPECT_FALSE(out[i].empty());
      // Pieces must stay clear of the hole; the summed area then shows a strip left out or counted
      // twice.
      EXPECT_TRUE(gfx::Intersect(out[i], c.hole).empty());
      area += (out[i].x1 - out[i].x0) * (out[i].y1 - out[i].y0);
    }
    EXPECT_EQ(area, c.area);
  }
}

}  // namespace
}  // namespace engine::render
