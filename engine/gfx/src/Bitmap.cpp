/*
 * Keeps pictures with premultiplied alpha and converts at the borders: colours are multiplied when
 * an SDL surface is read and divided back when a PNG is written. Load and Decode differ only in
 * how they obtain the surface; FromSurface does the shared work. Resize and Clear take a new
 * serial as the version, which Painter copies into recorded draw commands.
 */
#include "engine/gfx/Bitmap.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace engine::gfx {

// Adding 127 before the division rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
Pixel Premultiply(Rgba8 c) {
  auto mul = [&](std::uint8_t v) {
    return static_cast<std::uint8_t>((v * c.a + 127) / 255);
  };
  return {mul(c.r), mul(c.g), mul(c.b), c.a};
}

// Relaxed order is enough because callers need distinct numbers, not ordering of other memory.
// Counting starts at 1, so 0 is not handed out.
std::uint64_t NewSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// The round trip can lose a step: 100 at alpha 128 comes back as 25564 / 128 = 199 where 200 went
// in. A colour above its alpha would pass 255, hence the cap.
Rgba8 Unpremultiply(Pixel p) {
  if (p.a == 0) return {0, 0, 0, 0};
  auto div = [&](std::uint8_t v) {
    int x = (v * 255 + p.a / 2) / p.a;
    return static_cast<std::uint8_t>(x > 255 ? 255 : x);
  };
  return {div(p.r), div(p.g), div(p.b), p.a};
}

Bitmap::Bitmap(int width, int height) {
  Resize(width, height);
}

void Bitmap::Resize(int width, int height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  pixels_.resize(static_cast<std::size_t>(width_) * height_);
  version_ = NewSerial();
}

void Bitmap::Clear(Rgba8 colour) {
  const Pixel p = Premultiply(colour);
  std::fill(pixels_.begin(), pixels_.end(), p);
  version_ = NewSerial();
}

namespace {

// Takes ownership of the surface; a null one means that the caller's load failed.
std::optional<Bitmap> FromSurface(SDL_Surface* surface, const std::string& what,
                                  std::string* error) {
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(surface, SDL_FreeSurface);
  if (!loaded) {
    if (error) *error = "cannot read picture " + what + ": " + IMG_GetError();
    return std::nullopt;
  }
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  if (!rgba) {
    if (error) *error = "cannot convert picture " + what + ": " + SDL_GetError();
    return std::nullopt;
  }
  Bitmap out(rgba->w, rgba->h);
  SDL_LockSurface(rgba.get());
  for (int y = 0; y < rgba->h; ++y) {
    // Rows lie pitch bytes apart, which can be more than four times the width.
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    Pixel* dst = out.row(y);
    for (int x = 0; x < rgba->w; ++x, src += 4)
      dst[x] = Premultiply({src[0], src[1], src[2], src[3]});
  }
  SDL_UnlockSurface(rgba.get());
  return out;
}

}  // namespace

std::optional<Bitmap> Bitmap::Load(const std::filesystem::path& path, std::string* error) {
  return FromSurface(IMG_Load(path.c_str()), path.string(), error);
}

std::optional<Bitmap> Bitmap::Decode(std::string_view bytes, std::string_view name,
                                     std::string* error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL_image close rw, whether or not decoding succeeds.
  return FromSurface(rw ? IMG_Load_RW(rw, 1) : nullptr, std::string(name), error);
}

bool Bitmap::SavePng(const std::filesystem::path& path, std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write " + path.string() + ": " + why;
    return false;
  };
  if (empty()) return fail("the picture is empty");
  std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return fail("the file cannot be created");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return fail("libpng could not start");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return fail("libpng could not start");
  }
  // Built before setjmp, so that a libpng error, which jumps back there, still leaves it to be
  // destroyed on return.
  std::vector<std::uint8_t> line(static_cast<std::size_t>(width_) * 4);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return fail("libpng reported an error");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, width_, height_, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  for (int y = 0; y < height_; ++y) {
    const Pixel* src = row(y);
    for (int x = 0; x < width_; ++x) {
      const Rgba8 c = Unpremultiply(src[x]);
      line[x * 4 + 0] = c.r;
      line[x * 4 + 1] = c.g;
      line[x * 4 + 2] = c.b;
      line[x * 4 + 3] = c.a;
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Data may still sit in the stdio buffer, so a full disk can show up only here; the close done
  // by unique_ptr reports nothing.
  if (std::fflush(file.get()) != 0) return fail("the disk refused the data");
  return true;
}

}  // namespace engine::gfx
