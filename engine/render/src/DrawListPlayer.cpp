/*
 * Turns a recorded DrawList into SDL calls in list order, so later commands land on top of earlier
 * ones. Play trims the frame to an area, keeps SDL's clip in step with each command and hands it
 * to the drawing method for its kind. The texture cache and the glyph atlas supply textures whose
 * colour and alpha modulation persist between draws. Each method that draws a texture therefore
 * sets both first, and must go on doing so.
 */
#include "DrawListPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine::render {
namespace {

using gfx::DrawCommand;

SDL_Rect ToSdl(gfx::RectI r) {
  return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
}

// The source rectangle in whole texture pixels, inside the picture.
SDL_Rect SourceRect(const gfx::RectF& s, const gfx::Bitmap& b) {
  // The far edges are clamped from x0 and y0 up, so the size is never negative: in a picture 64
  // pixels wide, 60.4 to 70 becomes x 60, width 4. A rectangle wholly outside comes out empty and
  // Image skips it.
  const int x0 = std::clamp(static_cast<int>(std::lround(s.x0)), 0, b.width());
  const int y0 = std::clamp(static_cast<int>(std::lround(s.y0)), 0, b.height());
  const int x1 = std::clamp(static_cast<int>(std::lround(s.x1)), x0, b.width());
  const int y1 = std::clamp(static_cast<int>(std::lround(s.y1)), y0, b.height());
  return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Color ToSdl(gfx::Rgba8 c) {
  return {c.r, c.g, c.b, c.a};
}

}  // namespace

DrawListPlayer::DrawListPlayer(SDL_Renderer* renderer)
    : renderer_(renderer), textures_(renderer), glyphs_(renderer) {
  SDL_RendererInfo info{};
  scalesOnCpu_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void DrawListPlayer::Play(const gfx::DrawList& list) {
  Play(list, {0, 0, list.width, list.height});
}

void DrawListPlayer::Play(const gfx::DrawList& list, gfx::RectI area) {
  area = gfx::Intersect(area, {0, 0, list.width, list.height});
  if (area.empty()) return;
  // Most frames begin by covering everything (the camera's background): then there is nothing
  // to clear first.
  const bool covered = !list.commands.empty() && [&] {
    const DrawCommand& c = list.commands.front();
    // Only a plain opaque fill counts as cover; a picture might have clear pixels that let the
    // previous frame show.
    return c.kind == DrawCommand::Kind::Image && !c.bitmap && c.colour.a == 255 &&
           gfx::Intersect(gfx::Footprint(c), area) == area;
  }();
  const SDL_Rect whole = ToSdl(area);
  SDL_RenderSetClipRect(renderer_, &whole);
  if (!covered) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer_, &whole);
  }
  // The clip SDL holds now, so a run of commands with the same clip costs one call. Each new clip
  // is cut to the area, which keeps the pixels outside it unchanged.
  gfx::RectI clip = area;
  for (const DrawCommand& c : list.commands) {
    if (gfx::Intersect(gfx::Footprint(c), area).empty()) continue;
    if (const gfx::RectI want = gfx::Intersect(c.clip, area); !(want == clip)) {
      clip = want;
      const SDL_Rect r = ToSdl(clip);
      SDL_RenderSetClipRect(renderer_, &r);
    }
    switch (c.kind) {
      case DrawCommand::Kind::Image:
        Image(c);
        break;
      case DrawCommand::Kind::Gradient:
        Gradient(c);
        break;
      case DrawCommand::Kind::Mask:
        Mask(c);
        break;
      case DrawCommand::Kind::Radial:
        Radial(c);
        break;
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  textures_.EndFrame();
}

void DrawListPlayer::Image(const DrawCommand& c) {
  const SDL_Rect dst = ToSdl(gfx::PixelCover(c.dst));
  if (dst.w <= 0 || dst.h <= 0) return;
  if (!c.bitmap) {
    // An opaque colour needs no blending: plain fills.
    SDL_SetRenderDrawBlendMode(renderer_,
                               c.colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
    SDL_RenderFillRect(renderer_, &dst);
    return;
  }
  SDL_Rect src = SourceRect(c.src, *c.bitmap);
  if (src.w <= 0 || src.h <= 0) return;
  const bool stretched = src.w != dst.w || src.h != dst.h || c.flipX || c.flipY;
  const bool tinted = !(c.colour == gfx::Rgba8{255, 255, 255, 255});
  SDL_Texture* texture = nullptr;
  gfx::Rgba8 modulation = c.colour;
  // With the software renderer, a 40x20 picture going to 100x50 is fetched already at 100x50, with
  // flips and tint handed to the cache. The source then becomes that whole texture and the
  // modulation white, or the tint would count twice.
  if (scalesOnCpu_ && (stretched || tinted)) {
    texture = textures_.GetScaled(*c.bitmap, src, dst.w, dst.h, c.flipX, c.flipY, c.colour);
    src = {0, 0, dst.w, dst.h};
    modulation = {255, 255, 255, 255};
  } else {
    texture = textures_.Get(*c.bitmap);
  }
  if (!texture) return;
  SDL_SetTextureColorMod(texture, modulation.r, modulation.g, modulation.b);
  SDL_SetTextureAlphaMod(texture, modulation.a);
  // An opaque picture drawn untinted replaces what is below: plain copies.
  SDL_SetTextureBlendMode(texture, textures_.opaque(texture) && modulation.a == 255
                                       ? SDL_BLENDMODE_NONE
                                       : SDL_BLENDMODE_BLEND);
  // On the software path the flips went into GetScaled; flipping here again would undo them.
  if (!scalesOnCpu_ && (c.flipX || c.flipY)) {
    const int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyEx(renderer_, texture, &src, &dst, 0, nullptr,
                     static_cast<SDL_RendererFlip>(flip));
  } else {
    SDL_RenderCopy(renderer_, texture, &src, &dst);
  }
}

void DrawListPlayer::Gradient(const DrawCommand& c) {
  const gfx::RectI px = gfx::PixelCover(c.dst);
  if (px.empty()) return;
  // The colour at the top and bottom pixel centres, as the rasterizer mixes them.
  const float h = std::max(1.f, c.dst.height());
  // Clamped because snapping to pixels can move an edge past the recorded one. With y0 10.4,
  // height 10 and a snapped bottom of 20, t is 0.96, so red going from 0 to 200 ends at 192.
  auto at = [&](float y) {
    const float t = std::clamp((y - c.dst.y0) / h, 0.f, 1.f);
    auto mix = [&](std::uint8_t a, std::uint8_t b) {
      return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
    };
    return SDL_Color{mix(c.colour.r, c.colour2.r), mix(c.colour.g, c.colour2.g),
                     mix(c.colour.b, c.colour2.b), mix(c.colour.a, c.colour2.a)};
  };
  const SDL_Color top = at(float(px.y0)), bottom = at(float(px.y1));
  const float x0 = float(px.x0), x1 = float(px.x1), y0 = float(px.y0), y1 = float(px.y1);
  const SDL_Vertex v[4] = {{{x0, y0}, top, {0, 0}},
                           {{x1, y0}, top, {0, 0}},
                           {{x1, y1}, bottom, {0, 0}},
                           {{x0, y1}, bottom, {0, 0}}};
  const int index[6] = {0, 1, 2, 0, 2, 3};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, nullptr, v, 4, index, 6);
}

void DrawListPlayer::Mask(const DrawCommand& c) {
  if (!c.mask) return;
  // The place is used at once: a later Get may start the atlas over and put another glyph there.
  const GlyphAtlas::Place place = glyphs_.Get(*c.mask);
  if (!place.texture) return;
  const SDL_Rect dst{static_cast<int>(c.dst.x0), static_cast<int>(c.dst.y0), place.rect.w,
                     place.rect.h};
  SDL_SetTextureColorMod(place.texture, c.colour.r, c.colour.g, c.colour.b);
  SDL_SetTextureAlphaMod(place.texture, c.colour.a);
  SDL_RenderCopy(renderer_, place.texture, &place.rect, &dst);
}

void DrawListPlayer::Radial(const DrawCommand& c) {
  const gfx::RectI px = gfx::PixelCover(c.dst);
  if (px.empty()) return;
  SDL_Texture* texture = c.bitmap ? textures_.Get(*c.bitmap) : nullptr;
  // Without its texture the fill is skipped, or it would show as a plain coloured wedge.
  if (c.bitmap && !texture) return;
  const float x0 = float(px.x0), y0 = float(px.y0), x1 = float(px.x1), y1 = float(px.y1);
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  const float hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
  // Angles run clockwise on screen from "up"; the swept range is [lo, hi].
  constexpr float kPi = std::numbers::pi_v<float>;
  // For origins 0 to 3 the sweep starts at the bottom, right, top or left; the mask keeps the
  // index inside the table.
  const float start = std::array<float, 4>{kPi, kPi / 2, 0, 3 * kPi / 2}[c.fill.origin & 3];
  const float sweep = std::clamp(c.fill.amount, 0.f, 1.f) * 2 * kPi;
  const float lo = c.fill.clockwise ? start : start - sweep;
  const float hi = c.fill.clockwise ? start + sweep : start;
  // The edge points of the fan: both ends of the sweep and every corner inside it, in order.
  std::array<float, 10> angles{};
  int n = 0;
  angles[n++] = lo;
  const float corner = std::atan2(hw, hh);  // of the upper-right corner
  // A sweep can run below 0 or past a full turn, so each corner is also tried whole turns away.
  // Corners equal to an end are left out, and n < 9 keeps a slot for hi.
  for (const float a : {corner, kPi - corner, kPi + corner, 2 * kPi - corner})
    for (float k = std::floor((lo - a) / (2 * kPi)); k <= std::ceil((hi - a) / (2 * kPi)); ++k)
      if (const float b = a + k * 2 * kPi; b > lo && b < hi && n < 9) angles[n++] = b;
  angles[n++] = hi;
  std::sort(angles.begin(), angles.begin() + n);

  const SDL_Color colour = ToSdl(c.colour);
  const float tw = c.bitmap ? float(c.bitmap->width()) : 1.f;
  const float th = c.bitmap ? float(c.bitmap->height()) : 1.f;
  // Texture coordinates follow the position inside the snapped rectangle, so a partial fill shows
  // the matching part of the picture, not a squeezed one.
  auto vertex = [&](float x, float y) {
    const float u = (x - x0) / (x1 - x0), v = (y - y0) / (y1 - y0);
    return SDL_Vertex{{x, y},
                      colour,
                      {(c.src.x0 + u * c.src.width()) / tw, (c.src.y0 + v * c.src.height()) / th}};
  };
  vertices_.clear();
  indices_.clear();
  vertices_.push_back(vertex(cx, cy));
  // Vertex 0 is the centre and angle i becomes vertex i + 1. A clockwise quarter from the top of a
  // square has angles 0, 45 and 90 degrees, giving triangles 0 1 2 and 0 2 3.
  for (int i = 0; i < n; ++i) {
    // The nearer edge wins: with hw 50 and hh 20 at 45 degrees the edges lie 70.7 and 28.3 away,
    // so the point lands on the top edge. A direction along an axis never meets the edges parallel
    // to it, hence INFINITY.
    const float dx = std::sin(angles[i]), dy = -std::cos(angles[i]);
    // Out from the centre to the rectangle's edge.
    const float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : INFINITY,
                             std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : INFINITY);
    vertices_.push_back(vertex(cx + dx * t, cy + dy * t));
    if (i > 0) indices_.insert(indices_.end(), {0, i, i + 1});
  }
  // Image may have left this texture on plain copying. SDL takes the blend mode from the texture
  // when there is one and from the draw mode otherwise, so both are set.
  if (texture) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
}

}  // namespace engine::render
