#pragma once
// Lays out styled text runs in a rectangle: word wrapping, forced line breaks, the nine
// alignments, line spacing. The result holds glyph positions relative to the rectangle's top-left
// corner and is reused between layouts, so re-laying out a text of the same size allocates
// nothing. Main thread only (it reads the FontLibrary).
#include <span>
#include <string>
#include <vector>

#include "engine/gfx/Font.h"
#include "engine/gfx/Painter.h"

namespace engine::gfx {

struct TextStyle {
  Rgba8 colour{255, 255, 255, 255};
  int size = 14;  // pixels
  bool bold = false;
  bool italic = false;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextRun {
  std::string text;  // UTF-8, no markup
  TextStyle style;
};

// Same order as the phone engine's text anchors.
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

struct LayoutOptions {
  float width = 0;
  float height = 0;
  TextAnchor anchor = TextAnchor::UpperLeft;
  bool wrap = true;
  bool truncateVertically = false;  // drop lines that do not fit the height
  float lineSpacing = 1.f;
  FontFamily family = FontFamily::Sans;
};

struct PlacedGlyph {
  const Glyph* glyph = nullptr;
  float x = 0;  // pen position
  float y = 0;  // top of the line
  Rgba8 colour;
};

struct TextLayoutResult {
  std::vector<PlacedGlyph> glyphs;
  float usedWidth = 0;
  float usedHeight = 0;
  int lineCount = 0;

  // Scratch reused between layouts.
  struct Item {
    const Glyph* glyph;
    char32_t cp;
    float advance;
    int run;
    FontMetrics metrics;
  };
  std::vector<Item> items;
  struct Line {
    std::size_t begin, end;
    float width, ascent, height;
  };
  std::vector<Line> lines;
};

void LayoutText(FontLibrary& fonts, std::span<const TextRun> runs, const LayoutOptions& options,
                TextLayoutResult& out);

// Draws a laid-out text with its top-left corner at (x, y), multiplying colours by tint alpha.
void DrawText(Painter& painter, const TextLayoutResult& layout, float x, float y,
              float alpha = 1.f);

// Decodes UTF-8; invalid bytes become U+FFFD. Returns the number of bytes used (at least 1).
std::size_t DecodeUtf8(std::string_view s, std::size_t at, char32_t& out);

}  // namespace engine::gfx
