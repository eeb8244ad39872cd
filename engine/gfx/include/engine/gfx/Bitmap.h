#pragma once
// An RGBA picture in memory, premultiplied alpha, top row first. The software renderer draws into
// one (the frame), sprites and glyphs are read from others. Plain value type; not thread-safe.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::gfx {

// Straight (not premultiplied) 8-bit colour, as written in scene files and palettes.
struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// Premultiplied pixel as stored in a Bitmap.
struct Pixel {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

Pixel Premultiply(Rgba8 c);
// A number never handed out before in this process: names one state of a picture, so a copy of
// it kept elsewhere (a texture) can tell whether it is still current.
std::uint64_t NewSerial();
Rgba8 Unpremultiply(Pixel p);

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }

  // Writable access marks the picture changed (a new version).
  Pixel* row(int y) {
    version_ = NewSerial();
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }
  const Pixel* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  Pixel& at(int x, int y) { return row(y)[x]; }
  const Pixel& at(int x, int y) const { return row(y)[x]; }
  const std::vector<Pixel>& pixels() const { return pixels_; }
  // Changes whenever the pixels may have changed; two bitmaps never share a version unless one
  // is an unchanged copy of the other.
  std::uint64_t version() const { return version_; }

  // Keeps the storage when the size does not grow, so a frame buffer resized back and forth does
  // not allocate every frame.
  void Resize(int width, int height);
  void Clear(Rgba8 colour);

  // Loads PNG, JPEG or any format SDL2_image reads. Empty optional with a reason on failure.
  static std::optional<Bitmap> Load(const std::filesystem::path& path, std::string* error);
  // The same from encoded bytes in memory; `name` only words the error.
  static std::optional<Bitmap> Decode(std::string_view bytes, std::string_view name,
                                      std::string* error);
  // Writes an 8-bit RGBA PNG (straight alpha). False with a reason on failure.
  bool SavePng(const std::filesystem::path& path, std::string* error) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::uint64_t version_ = NewSerial();
  std::vector<Pixel> pixels_;
};

// An 8-bit coverage mask (glyphs). Masks are made once and not changed afterwards; `serial`
// tells masks apart even when one is freed and another takes its address.
struct AlphaMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;
  std::uint64_t serial = NewSerial();
};

}  // namespace engine::gfx
