/*
 * Breaks styled text runs into lines and places their glyphs inside a box, then draws the result
 * through Painter. LayoutText makes one item per character, groups items into lines, trims lines
 * that do not fit, and only then works out positions, because alignment needs the final widths and
 * block height. The glyph pointers in the result belong to the FontLibrary, which must outlive the
 * layout and whatever list it is recorded into.
 */
#include "engine/gfx/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine::gfx {

// Needs at < s.size(). Returns the bytes used, at least 1, so a caller's loop moves on even
// through broken text; a bad sequence gives U+FFFD for its first byte alone. C3 A9 gives 3 << 6 |
// 0x29 = 0xE9.
std::size_t DecodeUtf8(std::string_view s, std::size_t at, char32_t& out) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  auto cont = [&](std::size_t i) {
    return at + i < s.size() && (static_cast<unsigned char>(s[at + i]) & 0xC0) == 0x80;
  };
  auto bits = [&](std::size_t i) {
    return static_cast<char32_t>(s[at + i] & 0x3F);
  };
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  if ((b0 & 0xE0) == 0xC0 && cont(1)) {
    out = (static_cast<char32_t>(b0 & 0x1F) << 6) | bits(1);
    // Overlong forms are refused: C0 80 would decode to 0, which fits in one byte.
    if (out >= 0x80) return 2;
  } else if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    out = (static_cast<char32_t>(b0 & 0x0F) << 12) | bits(1) << 6 | bits(2);
    if (out >= 0x800) return 3;
  } else if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    out = (static_cast<char32_t>(b0 & 0x07) << 18) | bits(1) << 12 | bits(2) << 6 | bits(3);
    if (out >= 0x10000 && out <= 0x10FFFF) return 4;
  }
  out = 0xFFFD;
  return 1;
}

namespace {

FontFace FaceOf(const TextStyle& s, FontFamily family) {
  return {family, s.bold, s.italic, std::max(1, s.size)};
}

bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t';
}

}  // namespace

void LayoutText(FontLibrary& fonts, std::span<const TextRun> runs, const LayoutOptions& opt,
                TextLayoutResult& out) {
  out.glyphs.clear();
  out.items.clear();
  out.lines.clear();
  out.usedWidth = out.usedHeight = 0;
  out.lineCount = 0;

  // 1. Glyphs with their advances (kerning inside a run).
  for (int r = 0; r < static_cast<int>(runs.size()); ++r) {
    const TextRun& run = runs[r];
    const FontFace face = FaceOf(run.style, opt.family);
    const FontMetrics m = fonts.Metrics(face);
    char32_t prev = 0;
    for (std::size_t i = 0; i < run.text.size();) {
      char32_t cp;
      i += DecodeUtf8(run.text, i, cp);
      // Skipped without touching prev, so the characters on either side still kern with each
      // other.
      if (cp == U'\r' || cp == 0x200B) continue;
      const Glyph* g = cp == U'\n' ? nullptr : fonts.GetGlyph(face, cp);
      float adv = g ? float(g->advance) : 0.f;
      // Kerning changes the gap before cp, so it goes into the advance of the item already stored.
      // prev is 0 at the start of a run and after a line break.
      if (prev && g && !out.items.empty())
        out.items.back().advance += fonts.Kerning(face, prev, cp);
      out.items.push_back({g, cp, adv, r, m});
      prev = cp == U'\n' ? 0 : cp;
    }
  }

  // 2. Lines: break at forced breaks and, when wrapping, before the word that does not fit.
  const float limit = opt.wrap ? std::max(0.f, opt.width) : INFINITY;
  auto finishLine = [&](std::size_t b, std::size_t e) {
    TextLayoutResult::Line line{b, e, 0, 0, 0};
    // Trailing blanks do not count for alignment.
    std::size_t visibleEnd = e;
    while (visibleEnd > b && IsSpace(out.items[visibleEnd - 1].cp)) --visibleEnd;
    int descent = 0;
    for (std::size_t i = b; i < e; ++i) {
      if (i < visibleEnd) line.width += out.items[i].advance;
      // The tallest ascent sets the baseline that mixed sizes share.
      line.ascent = std::max(line.ascent, float(out.items[i].metrics.ascent));
      line.height = std::max(line.height, out.items[i].metrics.lineSkip * opt.lineSpacing);
      descent = std::min(descent, out.items[i].metrics.descent);
    }
    if (b == e) {  // an empty line takes the height of the first run's font
      const FontMetrics m =
          runs.empty() ? FontMetrics{} : fonts.Metrics(FaceOf(runs.front().style, opt.family));
      line.ascent = float(m.ascent);
      line.height = m.lineSkip * opt.lineSpacing;
    }
    out.lines.push_back(line);
  };
  std::size_t lineStart = 0;
  float lineWidth = 0;
  std::size_t i = 0;
  const std::size_t n = out.items.size();
  while (i < n) {
    const auto& it = out.items[i];
    if (it.cp == U'\n') {
      // The break itself belongs to neither line. Text that ends in a break therefore gets one
      // more, empty line from the last finishLine.
      finishLine(lineStart, i);
      lineStart = ++i;
      lineWidth = 0;
      continue;
    }
    if (IsSpace(it.cp)) {
      // Blanks never cause a wrap, so they may run past the limit at the end of a line.
      lineWidth += it.advance;
      ++i;
      continue;
    }
    // A word: up to the next blank or break.
    std::size_t e = i;
    float w = 0;
    while (e < n && !IsSpace(out.items[e].cp) && out.items[e].cp != U'\n')
      w += out.items[e++].advance;
    // With a limit of 100 and 70 used, a word of 40 wraps. The 0.01 absorbs float error in summed
    // advances. A word that starts the line enters here even if too wide, and is cut below.
    if (lineWidth + w <= limit + 0.01f || lineStart == i) {
      if (lineStart == i && w > limit + 0.01f) {
        // A word wider than the whole line is cut between characters.
        float cw = 0;
        std::size_t k = i;
        // The first character is taken whatever its width; otherwise a very narrow box would never
        // move i forward.
        while (k < e && (k == i || cw + out.items[k].advance <= limit + 0.01f))
          cw += out.items[k++].advance;
        if (k < e) {
          finishLine(lineStart, k);
          lineStart = i = k;
          lineWidth = 0;
          continue;
        }
      }
      lineWidth += w;
      i = e;
      continue;
    }
    // Wrap before this word; the blanks before it stay at the end of the previous line.
    finishLine(lineStart, i);
    lineStart = i;
    lineWidth = 0;
  }
  finishLine(lineStart, n);

  // 3. Vertical truncation and block height.
  if (opt.truncateVertically) {
    float h = 0;
    std::size_t keep = 0;
    for (; keep < out.lines.size(); ++keep) {
      // The first line stays even if it is taller than the box.
      if (keep > 0 && h + out.lines[keep].height > opt.height + 0.01f) break;
      h += out.lines[keep].height;
    }
    out.lines.resize(keep);
  }
  float blockH = 0;
  for (const auto& l : out.lines) {
    blockH += l.height;
    out.usedWidth = std::max(out.usedWidth, l.width);
  }
  out.usedHeight = blockH;
  out.lineCount = static_cast<int>(out.lines.size());

  // Anchors count row by row from the top left, so 5 is row 1, column 2: middle right.
  const int col = static_cast<int>(opt.anchor) % 3;
  const int row = static_cast<int>(opt.anchor) / 3;
  float y = row == 0 ? 0.f : row == 1 ? (opt.height - blockH) * 0.5f : opt.height - blockH;
  // Whole-pixel starts keep centred text from landing between pixels.
  y = std::floor(y + 0.5f);

  // 4. Glyph positions.
  for (const auto& l : out.lines) {
    float x = col == 0 ? 0.f : col == 1 ? (opt.width - l.width) * 0.5f : opt.width - l.width;
    x = std::floor(x + 0.5f);
    for (std::size_t k = l.begin; k < l.end; ++k) {
      const auto& it = out.items[k];
      // Characters without ink add no glyph, but their advance still moves x.
      if (it.glyph && !it.glyph->mask.alpha.empty())
        out.glyphs.push_back(
            {it.glyph, x, y + (l.ascent - it.metrics.ascent), runs[it.run].style.colour});
      x += it.advance;
    }
    y += l.height;
  }
}

// Positions are summed with the origin before rounding, and then the glyph's whole-pixel mask
// offset is added. Alpha scales the opacity of each glyph's own colour.
void DrawText(Painter& painter, const TextLayoutResult& layout, float x, float y, float alpha) {
  const float a = std::clamp(alpha, 0.f, 1.f);
  for (const auto& g : layout.glyphs) {
    Rgba8 c = g.colour;
    c.a = static_cast<std::uint8_t>(std::lround(c.a * a));
    painter.DrawMask(g.glyph->mask, static_cast<int>(std::lround(x + g.x)) + g.glyph->offsetX,
                     static_cast<int>(std::lround(y + g.y)) + g.glyph->offsetY, c);
  }
}

}  // namespace engine::gfx
