/*
 * Checks how markup is split into styled runs, stripped to plain text and escaped. One helper
 * parses with a fixed base style, so expected sizes and run counts follow from the markup and the
 * scale. The remaining tests compare strings directly: text without a valid tag must come back
 * from stripping unchanged, and stripping must undo escaping.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

namespace engine::ui {
namespace {

using gfx::Rgba8;
using gfx::TextRun;
using gfx::TextStyle;

// scale multiplies sizes written in a tag but not the base size: at scale 3, <size=10> gives 30
// while text outside it stays at 20.
std::vector<TextRun> Parse(std::string_view s, float scale = 1.f) {
  std::vector<TextRun> runs;
  TextStyle base;
  base.size = 20;
  ParseRichText(s, base, scale, runs);
  return runs;
}

TEST(RichText, ColourTagsAcceptHexWithAndWithoutAlphaAndNames) {
  struct Case {
    std::string_view markup;
    Rgba8 colour;
  } cases[] = {
      {"<color=#FF8000>x</color>", {255, 128, 0, 255}},
      {"<color=#ff800040>x</color>", {255, 128, 0, 64}},
      {"<color=red>x</color>", {255, 0, 0, 255}},
      {"<color=yellow>x</color>", {255, 255, 0, 255}},
  };
  for (const auto& c : cases) {
    auto runs = Parse(c.markup);
    ASSERT_EQ(runs.size(), 1u) << c.markup;
    EXPECT_EQ(runs[0].text, "x") << c.markup;
    EXPECT_EQ(runs[0].style.colour, c.colour) << c.markup;
  }
}

TEST(RichText, NestedTagsCloseInnermostFirst) {
  auto runs = Parse("a<b>b<color=#00FF00>c<size=10>d</size>e</color>f</b>g", 3.f);
  // Six tags separate seven letters, and each tag changes the style, so no two neighbours share a
  // run.
  ASSERT_EQ(runs.size(), 7u);
  EXPECT_FALSE(runs[0].style.bold);
  EXPECT_TRUE(runs[1].style.bold);
  EXPECT_EQ(runs[2].style.colour, (Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(runs[3].style.size, 30);  // <size=10> at scale 3
  EXPECT_EQ(runs[4].style.size, 20);  // base size again
  EXPECT_EQ(runs[4].text, "e");
  EXPECT_EQ(runs[5].style.colour, (Rgba8{255, 255, 255, 255}));
  EXPECT_TRUE(runs[5].style.bold);
  EXPECT_FALSE(runs[6].style.bold);
  EXPECT_EQ(runs[6].text, "g");
}

TEST(RichText, MalformedOrUnknownTagsShowLiterally) {
  const std::string_view cases[] = {
      "<color=#12345>x", "<color=nope>x", "<size=abc>x", "<size=0>x",  "</b>x",
      "<u>x</u>",        "<b=1>x",        "a < b",       "<color=red", "</color>x",
  };
  for (auto c : cases) EXPECT_EQ(StripMarkup(c), c) << c;
}

TEST(RichText, LineBreaksStayInTheText) {
  EXPECT_EQ(StripMarkup("one\n<b>two</b>"), "one\ntwo");
}

TEST(RichText, EscapedPlayerNameShowsLiterallyInsideMarkup) {
  const std::string name = "<color=red>Evil</color> & <b>bold";
  const std::string line = "<color=#FFD700>[12:00] " + EscapeMarkup(name) + "</color>: hi";
  auto runs = Parse(line);
  ASSERT_EQ(runs.size(), 2u);
  // Had the <b> inside the name taken effect, the text would have been split there and the run
  // count would not be 2.
  EXPECT_EQ(runs[0].text, "[12:00] " + name);
  EXPECT_EQ(runs[0].style.colour, (Rgba8{255, 215, 0, 255}));
  EXPECT_FALSE(runs[0].style.bold);
  EXPECT_EQ(runs[1].text, ": hi");
}

TEST(RichText, EscapeRoundTripsEveryCharacter) {
  const std::string samples[] = {"plain", "&lt;", "a<b>c", "&&<<>>", "<size=99>", "Jörð &amp;"};
  for (const auto& s : samples) EXPECT_EQ(StripMarkup(EscapeMarkup(s)), s) << s;
}

}  // namespace
}  // namespace engine::ui
