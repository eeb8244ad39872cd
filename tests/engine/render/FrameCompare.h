#pragma once
// How far apart two frames of the same size are: the mean difference of a colour channel, and
// the share of pixels where some channel differs by more than `far` levels.
#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "engine/gfx/Bitmap.h"

namespace velmora_test {

struct FrameDifference {
  double meanLevels = 0;
  double farShare = 0;
  friend std::ostream& operator<<(std::ostream& o, const FrameDifference& d) {
    return o << "mean " << d.meanLevels << " levels, " << d.farShare * 100 << " % of pixels far";
  }
};

inline FrameDifference Compare(const engine::gfx::Bitmap& a, const engine::gfx::Bitmap& b,
                               int far = 32) {
  FrameDifference d;
  if (a.width() != b.width() || a.height() != b.height() || a.empty()) return {255, 1};
  long long sum = 0, farCount = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const auto p = engine::gfx::Unpremultiply(a.at(x, y));
      const auto q = engine::gfx::Unpremultiply(b.at(x, y));
      const int dr = std::abs(p.r - q.r), dg = std::abs(p.g - q.g), db = std::abs(p.b - q.b);
      sum += dr + dg + db;
      if (std::max({dr, dg, db}) > far) ++farCount;
    }
  const double n = static_cast<double>(a.width()) * a.height();
  d.meanLevels = static_cast<double>(sum) / (3 * n);
  d.farShare = static_cast<double>(farCount) / n;
  return d;
}

}  // namespace velmora_test
