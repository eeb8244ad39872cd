/*
 * Maps key presses to window actions and moves the UI scale along the list kUiScales. ShortcutOf
 * only classifies a key and changes nothing; the two scale functions share NearestStep, so a value
 * between two steps is snapped to the list before it is returned or stepped.
 */
#include "engine/render/WindowShortcuts.h"

#include <SDL.h>

#include <cmath>

namespace engine::render {

WindowShortcut ShortcutOf(int key, int modifiers) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  switch (key) {
    case SDLK_F3:
      return WindowShortcut::ToggleFps;
    case SDLK_F11:
      return WindowShortcut::ToggleFullscreen;
    case SDLK_F12:
      return WindowShortcut::Screenshot;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return alt && !ctrl ? WindowShortcut::ToggleFullscreen : WindowShortcut::None;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
      return ctrl ? WindowShortcut::UiScaleUp : WindowShortcut::None;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return ctrl ? WindowShortcut::UiScaleDown : WindowShortcut::None;
    case SDLK_0:
    case SDLK_KP_0:
      return ctrl ? WindowShortcut::UiScaleReset : WindowShortcut::None;
    default:
      return WindowShortcut::None;
  }
}

namespace {
int NearestStep(float value) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(kUiScales.size()); ++i)
    if (std::fabs(kUiScales[i] - value) < std::fabs(kUiScales[best] - value)) best = i;
  return best;
}
}  // namespace

float NearestUiScale(float value) {
  // For NaN or infinity each distance comparison in NearestStep is false, so index 0 would win;
  // such values, and those not above zero, give 1 instead.
  if (!std::isfinite(value) || value <= 0) return 1.f;
  return kUiScales[NearestStep(value)];
}

float StepUiScale(float current, int direction) {
  const int last = static_cast<int>(kUiScales.size()) - 1;
  // The index may leave the list by one here; the clamp below then makes a step up from the last
  // scale return that same scale.
  int i = NearestStep(NearestUiScale(current)) + (direction > 0 ? 1 : direction < 0 ? -1 : 0);
  return kUiScales[i < 0 ? 0 : i > last ? last : i];
}

}  // namespace engine::render
