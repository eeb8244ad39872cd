/*
 * Lays out short texts and checks line counts, measured size and glyph positions, then paints one
 * result and counts its lit pixels. The fixture wraps a string in a single run and passes it to
 * LayoutText, whose result DrawText can paint. Expected values are bounds or follow from the
 * measured size, so exact font metrics do not matter. The last test covers the UTF-8 decoder by
 * itself.
 */
#include "engine/gfx/TextLayout.h"

#include <gtest/gtest.h>

namespace engine::gfx {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  TextLayoutResult Layout(std::string text, LayoutOptions opt, int size = 20) {
    TextRun run{std::move(text), {}};
    run.style.size = size;
    TextLayoutResult out;
    LayoutText(fonts, std::span(&run, 1), opt, out);
    return out;
  }
  FontLibrary fonts;
};

TEST_F(TextLayoutTest, WrapsAtWordsAndBreaksOnNewlines) {
  LayoutOptions opt{.width = 120, .height = 200};
  auto one = Layout("short", opt);
  EXPECT_EQ(one.lineCount, 1);
  auto wrapped = Layout("a few words that need more than one line", opt);
  EXPECT_GT(wrapped.lineCount, 2);
  EXPECT_LE(wrapped.usedWidth, 120.f);
  // The empty line between the two newlines counts, which makes four lines from three words.
  auto broken = Layout("one\ntwo\n\nfour", opt);
  EXPECT_EQ(broken.lineCount, 4);
  opt.wrap = false;
  auto overflow = Layout("a few words that need more than one line", opt);
  EXPECT_EQ(overflow.lineCount, 1);
  EXPECT_GT(overflow.usedWidth, 120.f);
}

TEST_F(TextLayoutTest, AWordWiderThanTheLineIsCut) {
  auto out = Layout("Supercalifragilisticexpialidocious", {.width = 60, .height = 200});
  EXPECT_GT(out.lineCount, 1);
  EXPECT_LE(out.usedWidth, 60.f);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheLineInTheRectangle) {
  auto left = Layout("Hi", {.width = 200, .height = 100, .anchor = TextAnchor::UpperLeft});
  auto centre = Layout("Hi", {.width = 200, .height = 100, .anchor = TextAnchor::MiddleCenter});
  auto right = Layout("Hi", {.width = 200, .height = 100, .anchor = TextAnchor::LowerRight});
  ASSERT_FALSE(left.glyphs.empty());
  // The size measured for the left layout gives the places of the others: a text 20 wide in 200
  // would start at 90 when centred and at 180 when right-aligned.
  const float w = left.usedWidth;
  EXPECT_NEAR(left.glyphs[0].x, 0, 0.5);
  EXPECT_NEAR(centre.glyphs[0].x, (200 - w) / 2, 1);
  EXPECT_NEAR(right.glyphs[0].x, 200 - w, 1);
  EXPECT_NEAR(left.glyphs[0].y, 0, 0.5);
  EXPECT_NEAR(centre.glyphs[0].y, (100 - left.usedHeight) / 2, 1);
  EXPECT_NEAR(right.glyphs[0].y, 100 - left.usedHeight, 1);
}

TEST_F(TextLayoutTest, VerticalTruncationDropsLinesThatDoNotFit) {
  auto out = Layout("1\n2\n3\n4\n5", {.width = 100, .height = 50, .truncateVertically = true});
  EXPECT_LT(out.lineCount, 5);
  EXPECT_GE(out.lineCount, 1);
  EXPECT_LE(out.usedHeight, 50.f);
}

TEST_F(TextLayoutTest, DrawnTextPutsInkOnTheFrame) {
  auto out = Layout("Velmora", {.width = 200, .height = 40});
  Bitmap b(200, 40);
  b.Clear({0, 0, 0, 255});
  Painter p(b);
  DrawText(p, out, 0, 0);
  int lit = 0;
  for (const auto& px : b.pixels()) lit += px.r > 128;
  EXPECT_GT(lit, 50);
}

TEST(Utf8, DecodesMultiByteAndReplacesInvalidBytes) {
  // The text holds sequences of one, two, three and four bytes, then 0xFF, which never occurs in
  // UTF-8. That byte alone becomes U+FFFD and decoding goes on with the "z".
  const std::string s = "a\xC3\xB6\xE2\x82\xAC\xF0\x9F\x98\x80\xFFz";
  std::vector<char32_t> cps;
  for (std::size_t i = 0; i < s.size();) {
    char32_t c;
    // The return value is the number of bytes used; it must be at least one, even for an invalid
    // byte, or the loop would not end.
    i += DecodeUtf8(s, i, c);
    cps.push_back(c);
  }
  EXPECT_EQ(cps, (std::vector<char32_t>{U'a', U'ö', U'€', 0x1F600, 0xFFFD, U'z'}));
}

}  // namespace
}  // namespace engine::gfx
