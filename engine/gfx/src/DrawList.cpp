#include "engine/gfx/DrawList.h"

#include <algorithm>

namespace engine::gfx {
namespace {

RectI Union(RectI a, RectI b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// How far ahead a missing command is looked for before both sides count as changed.
constexpr std::size_t kLookAhead = 64;

}  // namespace

RectI Footprint(const DrawCommand& c) {
  const RectI r = c.kind == DrawCommand::Kind::Mask
                      ? RectI{int(c.dst.x0), int(c.dst.y0), int(c.dst.x1), int(c.dst.y1)}
                      : PixelCover(c.dst);
  return Intersect(r, c.clip);
}

RectI ChangedArea(const DrawList& before, const DrawList& after) {
  const RectI whole{0, 0, after.width, after.height};
  if (before.width != after.width || before.height != after.height) return whole;
  const auto& a = before.commands;
  const auto& b = after.commands;
  RectI area;
  std::size_t i = 0, j = 0;
  // Matches keep their order in both lists, so they form a common subsequence: a pixel outside
  // every unmatched command sees the same commands in the same order in both frames.
  while (i < a.size() && j < b.size()) {
    if (a[i] == b[j]) {
      ++i, ++j;
      continue;
    }
    std::size_t k = 1;
    while (k < kLookAhead && j + k < b.size() && !(a[i] == b[j + k])) ++k;
    if (j + k < b.size() && k < kLookAhead) {  // b[j, j+k) were added
      for (; k > 0; --k, ++j) area = Union(area, Footprint(b[j]));
      continue;
    }
    k = 1;
    while (k < kLookAhead && i + k < a.size() && !(a[i + k] == b[j])) ++k;
    if (i + k < a.size() && k < kLookAhead) {  // a[i, i+k) went
      for (; k > 0; --k, ++i) area = Union(area, Footprint(a[i]));
      continue;
    }
    area = Union(area, Union(Footprint(a[i++]), Footprint(b[j++])));
  }
  for (; i < a.size(); ++i) area = Union(area, Footprint(a[i]));
  for (; j < b.size(); ++j) area = Union(area, Footprint(b[j]));
  return Intersect(area, whole);
}

}  // namespace engine::gfx
