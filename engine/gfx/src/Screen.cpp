/*
 * Holds one screen size and pixel density for the whole program, 1280 by 720 at density 1 until
 * Set replaces them; Set raises sizes below 1 to 1.
 */
#include "engine/gfx/Screen.h"

#include <algorithm>

namespace engine {
namespace {
struct State {
  int width = 1280;
  int height = 720;
  float density = 1.f;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

int Screen::width() {
  return S().width;
}
int Screen::height() {
  return S().height;
}
float Screen::pixelDensity() {
  return S().density;
}
void Screen::Set(int width, int height, float pixelDensity) {
  S() = {std::max(1, width), std::max(1, height), pixelDensity > 0 ? pixelDensity : 1.f};
}

}  // namespace engine
