/*
 * Opens DejaVu faces through SDL_ttf on demand and turns characters into cropped alpha masks,
 * caching both. Metrics, Kerning and GetGlyph all go through Open, which keeps one font per
 * combination of size, family, bold and italic. The available_ flag is shared: once SDL_ttf or a
 * font file fails, Open returns null for every face, so the error is logged once and text takes no
 * room.
 */
#include "engine/gfx/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

#include "engine/log/Log.h"

namespace engine::gfx {
namespace {

constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu";

// Packs a face into one number: size from bit 4 up, family from bit 2, then bold and italic. Size
// 16, family 0, bold gives 256 + 2 = 258. The clamp matches the one in Open, so sizes that open
// the same font share a key.
std::uint32_t FaceKey(const FontFace& f) {
  const int size = std::clamp(f.pixelSize, 1, 4095);
  return static_cast<std::uint32_t>(size) << 4 | static_cast<std::uint32_t>(f.family) << 2 |
         (f.bold ? 2u : 0u) | (f.italic ? 1u : 0u);
}

// Italic has no file of its own here; Open slants the upright face through the font style.
const char* FileName(const FontFace& f) {
  if (f.family == FontFamily::Serif) return f.bold ? "DejaVuSerif-Bold.ttf" : "DejaVuSerif.ttf";
  return f.bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
}

}  // namespace

struct FontLibrary::Opened {
  TTF_Font* font = nullptr;
  FontMetrics metrics;
  ~Opened() {
    if (font) TTF_CloseFont(font);
  }
};

FontLibrary::FontLibrary(std::filesystem::path fontDir) : dir_(std::move(fontDir)) {
  if (dir_.empty()) {
    const char* env = std::getenv("VELMORA_FONT_DIR");
    dir_ = env && *env ? env : kSystemFontDir;
  }
  if (!TTF_WasInit() && TTF_Init() != 0) {
    log::Error("Text cannot be drawn: SDL_ttf did not start ({})", TTF_GetError());
    available_ = false;
  }
}

// Faces close here through ~Opened, so SDL_ttf must still be running when the library is
// destroyed.
FontLibrary::~FontLibrary() {
  glyphs_.clear();
  faces_.clear();
}

FontLibrary::Opened* FontLibrary::Open(const FontFace& face) {
  if (!available_) return nullptr;
  const std::uint32_t key = FaceKey(face);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
  auto opened = std::make_unique<Opened>();
  const auto path = dir_ / FileName(face);
  opened->font = TTF_OpenFont(path.c_str(), std::clamp(face.pixelSize, 1, 4095));
  if (!opened->font) {
    log::Error(
        "Text cannot be drawn: font {} does not open ({}); install fonts-dejavu-core or "
        "set VELMORA_FONT_DIR",
        path.string(), TTF_GetError());
    available_ = false;
    return nullptr;
  }
  TTF_SetFontStyle(opened->font, face.italic ? TTF_STYLE_ITALIC : TTF_STYLE_NORMAL);
  TTF_SetFontHinting(opened->font, TTF_HINTING_LIGHT);
  TTF_SetFontKerning(opened->font, 1);
  opened->metrics = {TTF_FontAscent(opened->font), TTF_FontDescent(opened->font),
                     TTF_FontLineSkip(opened->font)};
  return faces_.emplace(key, std::move(opened)).first->second.get();
}

FontMetrics FontLibrary::Metrics(const FontFace& face) {
  Opened* o = Open(face);
  return o ? o->metrics : FontMetrics{};
}

int FontLibrary::Kerning(const FontFace& face, char32_t left, char32_t right) {
  Opened* o = Open(face);
  return o ? TTF_GetFontKerningSizeGlyphs32(o->font, left, right) : 0;
}

// The face key fills the upper 32 bits and the character the lower 32. The cache is asked before
// Open, so glyphs made earlier stay available after a font failure. The result points into the
// cache and must not outlive the library.
const Glyph* FontLibrary::GetGlyph(const FontFace& face, char32_t cp) {
  const std::uint64_t key = static_cast<std::uint64_t>(FaceKey(face)) << 32 | cp;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  Opened* o = Open(face);
  if (!o) return nullptr;
  Glyph g;
  int minx, maxx, miny, maxy, advance;
  if (TTF_GlyphMetrics32(o->font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) {
    // Characters the face lacks take no room; they are cached so the lookup is not repeated.
    return &glyphs_.emplace(key, std::move(g)).first->second;
  }
  g.advance = advance;
  SDL_Surface* s = TTF_RenderGlyph32_Blended(o->font, cp, SDL_Color{255, 255, 255, 255});
  if (s) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (argb) {
      SDL_LockSurface(argb);
      // Keep only the rows and columns that carry ink.
      int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
      auto alphaAt = [&](int x, int y) {
        // The pitch is in bytes and the row is read as 32-bit words, hence the division by 4.
        const auto* row = static_cast<const std::uint32_t*>(argb->pixels) + y * (argb->pitch / 4);
        return static_cast<std::uint8_t>(row[x] >> 24);
      };
      for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
          if (alphaAt(x, y)) {
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
          }
      // With no ink, as for a space, x1 is still -1; the mask stays empty and only the advance
      // counts.
      if (x1 >= x0 && y1 >= y0) {
        g.mask.width = x1 - x0 + 1;
        g.mask.height = y1 - y0 + 1;
        g.mask.alpha.resize(static_cast<std::size_t>(g.mask.width) * g.mask.height);
        for (int y = 0; y < g.mask.height; ++y)
          for (int x = 0; x < g.mask.width; ++x)
            g.mask.alpha[static_cast<std::size_t>(y) * g.mask.width + x] = alphaAt(x0 + x, y0 + y);
        // A negative left bearing moves the mask left of the pen: minx -2 with ink from column 0
        // gives -2, while minx 3 adds nothing to x0.
        g.offsetX = x0 + std::min(0, minx);
        g.offsetY = y0;
      }
      SDL_UnlockSurface(argb);
      SDL_FreeSurface(argb);
    }
  }
  return &glyphs_.emplace(key, std::move(g)).first->second;
}

}  // namespace engine::gfx
