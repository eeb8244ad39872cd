/*
 * Checks the drawing code by painting into small bitmaps and reading pixels back, then checks how
 * two recorded frames are compared. Bitmap pixels hold colour multiplied by alpha, so source
 * pixels go in through Premultiply and results come out through Unpremultiply where plain colours
 * are compared. A painter draws straight into a bitmap or records into a draw list, which
 * ChangedArea compares with another. Rectangles are left, top, right and bottom, with the right
 * and bottom edges outside.
 */
#include "TempFolder.h"
#include "engine/gfx/Painter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine::gfx {
namespace {

constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kBlack{0, 0, 0, 255};

TEST(Painter, HalfTransparentFillBlendsOverTheBackground) {
  Bitmap b(4, 4);
  b.Clear(kBlack);
  Painter p(b);
  // White at alpha 128 over black gives 255 * 128 / 255 = 128 per channel, give or take one for
  // rounding. The opaque background keeps the result opaque.
  p.FillRect({0, 0, 4, 4}, {255, 255, 255, 128});
  const Rgba8 c = Unpremultiply(b.at(1, 1));
  EXPECT_NEAR(c.r, 128, 1);
  EXPECT_EQ(c.a, 255);
}

TEST(Painter, DrawingStaysInsideTheClip) {
  Bitmap b(10, 10);
  b.Clear(kBlack);
  Painter p(b);
  p.SetClip({2, 2, 5, 5});
  // The fill reaches far beyond the bitmap on every side. The clip leaves columns and rows 2, 3
  // and 4, so 3 * 3 = 9 pixels: the count catches a clip that is too tight, the check in the loop
  // one that is too wide.
  p.FillRect({-100, -100, 100, 100}, kRed);
  int red = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      if (b.at(x, y).r == 255) {
        ++red;
        EXPECT_TRUE(x >= 2 && x < 5 && y >= 2 && y < 5) << x << "," << y;
      }
  EXPECT_EQ(red, 9);
}

TEST(Painter, NineSliceKeepsCornersAndStretchesTheCentre) {
  // 3x3 source: corners red, everything else white.
  Bitmap src(3, 3);
  src.Clear({255, 255, 255, 255});
  for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) src.at(x, y) = Premultiply(kRed);
  Bitmap dst(30, 20);
  dst.Clear(kBlack);
  Painter p(dst);
  // A border of one source pixel at scale 4 makes 4x4 corners, which leaves the single centre
  // pixel to stretch over 22 by 12. The white tint changes no colour.
  p.DrawNineSlice(&src, {1, 1, 1, 1}, {0, 0, 30, 20}, 4.f, {255, 255, 255, 255});
  EXPECT_EQ(dst.at(1, 1), Premultiply(kRed));    // top-left corner, 4x4 pixels
  EXPECT_EQ(dst.at(28, 18), Premultiply(kRed));  // bottom-right corner
  EXPECT_EQ(dst.at(15, 10).g, 255);              // centre stays white
  EXPECT_EQ(dst.at(15, 1).g, 255);               // top edge is white between the corners
}

TEST(Painter, FillAmountRevealsThePartFromTheOrigin) {
  // Each case names a pixel that must be painted and one that must not. Rows count downwards, so
  // the vertical case, showing row 8 and hiding row 2, grows from the bottom. At 0.75 the radial
  // fill has passed three quarters clockwise and only the upper left is still hidden.
  struct Case {
    Fill fill;
    std::pair<int, int> shown, hidden;
  } cases[] = {
      {{FillMethod::Horizontal, 0, 0.5f}, {2, 5}, {7, 5}},
      {{FillMethod::Horizontal, 1, 0.5f}, {7, 5}, {2, 5}},
      {{FillMethod::Vertical, 0, 0.5f}, {5, 8}, {5, 2}},
      // Radial from the top, clockwise: a quarter covers the upper right.
      {{FillMethod::Radial360, 2, 0.25f}, {7, 2}, {2, 2}},
      {{FillMethod::Radial360, 2, 0.75f}, {2, 7}, {2, 2}},
  };
  for (const auto& c : cases) {
    Bitmap b(10, 10);
    b.Clear(kBlack);
    Painter p(b);
    p.DrawFilled(nullptr, {0, 0, 10, 10}, kRed, c.fill);
    EXPECT_EQ(b.at(c.shown.first, c.shown.second).r, 255)
        << int(c.fill.method) << " amount " << c.fill.amount;
    EXPECT_EQ(b.at(c.hidden.first, c.hidden.second).r, 0)
        << int(c.fill.method) << " amount " << c.fill.amount;
  }
}

TEST(Bitmap, PngRoundTripKeepsColourAndAlpha) {
  Bitmap b(3, 2);
  b.Clear({10, 200, 30, 255});
  // The see-through pixel is compared by alpha alone after loading, because its colour can lose a
  // step to rounding when it is multiplied and divided by alpha.
  b.at(1, 1) = Premultiply({255, 0, 0, 128});
  const velmora_test::TempFolder folder;
  const auto path = folder.path() / "roundtrip.png";
  std::string error;
  ASSERT_TRUE(b.SavePng(path, &error)) << error;
  auto back = Bitmap::Load(path, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width(), 3);
  EXPECT_EQ(Unpremultiply(back->at(0, 0)), (Rgba8{10, 200, 30, 255}));
  EXPECT_EQ(back->at(1, 1).a, 128);
}

TEST(Bitmap, MissingFileAndUnwritablePathReportWhy) {
  std::string error;
  EXPECT_FALSE(Bitmap::Load("/nonexistent/x.png", &error));
  EXPECT_NE(error.find("/nonexistent/x.png"), std::string::npos);
  Bitmap b(1, 1);
  // The parent folder does not exist, so the file cannot be created whatever rights the user has.
  EXPECT_FALSE(b.SavePng("/nonexistent/dir/x.png", &error));
  EXPECT_NE(error.find("cannot be created"), std::string::npos);
}

}  // namespace
}  // namespace engine::gfx

namespace engine::gfx {
namespace {

// A picture at its own size and untinted takes the row-copy path: opaque pixels replace, clear
// ones keep the background, see-through ones blend, and the clip still holds.
TEST(Painter, APictureAtItsOwnSizeCopiesOpaqueBlendsSeeThroughAndKeepsTheClip) {
  Bitmap src(3, 1);
  src.at(0, 0) = Premultiply({255, 0, 0, 255});
  src.at(1, 0) = Premultiply({0, 0, 255, 128});
  // With alpha 0 the green premultiplies to zero in every channel, so none of it may show in the
  // result.
  src.at(2, 0) = Premultiply({0, 255, 0, 0});
  Bitmap b(6, 3);
  b.Clear({100, 100, 100, 255});
  Painter p(b);
  p.SetClip({0, 0, 5, 3});
  p.DrawImage(&src, {1, 1, 4, 2}, {255, 255, 255, 255});
  p.DrawImage(&src, {3, 2, 6, 3}, {255, 255, 255, 255});  // its last pixel is clipped away
  // The see-through blue keeps 100 * 127 / 255, about 50, of the grey and adds 128 to the blue
  // channel, about 178 in all; the tolerance of one covers the rounding. Column 5 lies outside the
  // clip and stays grey.
  struct Case {
    int x, y;
    Rgba8 want;
  } cases[] = {
      {1, 1, {255, 0, 0, 255}},     {2, 1, {50, 50, 177, 255}}, {3, 1, {100, 100, 100, 255}},
      {0, 1, {100, 100, 100, 255}}, {3, 2, {255, 0, 0, 255}},   {4, 2, {50, 50, 177, 255}},
      {5, 2, {100, 100, 100, 255}},
  };
  for (const Case& c : cases) {
    const Rgba8 got = Unpremultiply(b.at(c.x, c.y));
    EXPECT_NEAR(got.r, c.want.r, 1) << c.x << "," << c.y;
    EXPECT_NEAR(got.g, c.want.g, 1) << c.x << "," << c.y;
    EXPECT_NEAR(got.b, c.want.b, 1) << c.x << "," << c.y;
  }
}

TEST(Painter, AnOpaqueFillCoversThePixelsWhoseCentresItCovers) {
  Bitmap b(4, 4);
  b.Clear({0, 0, 0, 0});
  Painter p(b);
  // Column centres lie at 0.5, 1.5, 2.5 and 3.5. The left edge 0.6 misses the first and the right
  // edge 3.4 misses the last, while 0.4 to 2.6 takes in row centres 0.5, 1.5 and 2.5. Covered
  // pixels get full alpha, with no soft edges.
  p.FillRect({0.6f, 0.4f, 3.4f, 2.6f}, {10, 20, 30, 255});
  // Pixels whose centres are inside: columns 1-2, rows 0-2.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool inside = x >= 1 && x <= 2 && y <= 2;
      EXPECT_EQ(b.at(x, y).a, inside ? 255 : 0) << x << "," << y;
    }
  EXPECT_EQ(Unpremultiply(b.at(1, 1)), (Rgba8{10, 20, 30, 255}));
}

}  // namespace
}  // namespace engine::gfx

#include "engine/gfx/DrawList.h"

namespace engine::gfx {
namespace {

// Frames recorded from a few rectangles: which pixels may differ between two of them.
TEST(DrawList, TheChangedAreaHoldsWhatWasAddedRemovedOrChanged) {
  // Each frame starts with a fill of its whole area, so frames of one size share their first
  // command and differ only in the rectangles after it.
  auto record = [](std::initializer_list<RectF> rects, int width = 100) {
    DrawList list;
    list.Reset(width, 100);
    Painter p(list);
    p.FillRect({0, 0, float(width), 100}, {0, 0, 0, 255});
    for (const RectF& r : rects) p.FillRect(r, {200, 10, 10, 128});
    return list;
  };
  const RectF a{10, 10, 20, 20}, b{50, 50, 60, 70}, c{80, 0, 90, 5};
  // An empty area means nothing differs. When c replaces b, the result is the box around both:
  // {50, 50, 60, 70} and {80, 0, 90, 5} join to {50, 0, 90, 70}. An insertion in the middle must
  // not count the unchanged rectangle after it, and a new frame size changes the whole new frame.
  struct Case {
    DrawList before, after;
    RectI want;
  } cases[] = {
      {record({a, b}), record({a, b}), {}},
      {record({a, b}), record({a, c, b}), {80, 0, 90, 5}},             // added in the middle
      {record({a, c, b}), record({a, b}), {80, 0, 90, 5}},             // removed
      {record({a, b}), record({a, c}), {50, 0, 90, 70}},               // replaced
      {record({a, b}), record({b, a}), {50, 50, 60, 70}},              // order changed: one moved
      {record({a}), record({a}, 120), {0, 0, 120, 100}},               // another size
      {record({a}), record({a, {-50, -50, 500, 3}}), {0, 0, 100, 3}},  // inside the frame
  };
  for (const Case& k : cases) EXPECT_EQ(ChangedArea(k.before, k.after), k.want);
}

}  // namespace
}  // namespace engine::gfx
