/*
 * Hashes lattice points into repeatable values, blends the four around a point into smooth noise
 * and adds up layers of it, keeping no state between calls.
 */
#include "Noise.h"

#include <cmath>
#include <cstdint>

namespace tools {

float Hash2(int x, int y, int seed) {
  // Unsigned arithmetic wraps on overflow, so negative coordinates hash as well.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // The low 24 bits fit a float exactly, which keeps the result below 1.
  return ((h ^ (h >> 16)) & 0xFFFFFF) / float(0x1000000);
}

float Noise(float x, float y, int seed) {
  // Rounding down rather than towards zero keeps fx in range for negative x: -0.25 gives cell -1
  // and fx 0.75.
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = x - ix, fy = y - iy;
  const float a = Hash2(ix, iy, seed), b = Hash2(ix + 1, iy, seed);
  const float c = Hash2(ix, iy + 1, seed), d = Hash2(ix + 1, iy + 1, seed);
  const float u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
  return (a + (b - a) * u) * (1 - v) + (c + (d - c) * u) * v;
}

float Fbm(float x, float y, int seed, int octaves) {
  float sum = 0, amp = 0.5f;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise(x, y, seed + i * 31);
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum;
}

}  // namespace tools
