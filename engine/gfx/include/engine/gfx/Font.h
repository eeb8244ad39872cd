#pragma once
// Fonts through SDL2_ttf (DejaVu by default) and the glyph cache. Every glyph is rendered once per
// face and pixel size and kept as a coverage mask; the addresses of cached glyphs stay valid for
// the life of the library, so text layouts may hold them. Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/gfx/Bitmap.h"

namespace engine::gfx {

enum class FontFamily { Sans = 0, Serif = 1 };

struct FontFace {
  FontFamily family = FontFamily::Sans;
  bool bold = false;
  bool italic = false;
  int pixelSize = 14;
};

struct Glyph {
  AlphaMask mask;
  int offsetX = 0;  // mask position relative to the pen position
  int offsetY = 0;  // ... and to the top of the line (ascent above the baseline)
  int advance = 0;
};

struct FontMetrics {
  int ascent = 0;
  int descent = 0;  // negative, below the baseline
  int lineSkip = 0;
};

class FontLibrary {
 public:
  // Reads the faces from fontDir; empty uses $VELMORA_FONT_DIR or the system's DejaVu folder.
  explicit FontLibrary(std::filesystem::path fontDir = {});
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Null when the face cannot be opened (logged once) or the font has no such character.
  const Glyph* GetGlyph(const FontFace& face, char32_t codepoint);
  FontMetrics Metrics(const FontFace& face);
  int Kerning(const FontFace& face, char32_t left, char32_t right);
  bool available() const { return available_; }

 private:
  struct Opened;
  Opened* Open(const FontFace& face);

  std::filesystem::path dir_;
  bool available_ = true;
  std::unordered_map<std::uint32_t, std::unique_ptr<Opened>> faces_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
};

}  // namespace engine::gfx
