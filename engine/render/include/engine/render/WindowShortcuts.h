#pragma once
// The keys the window answers itself, before the game sees them: F3 shows or hides the frame
// counter, F11 and Alt+Enter switch between a window and the full screen, F12 saves a
// screenshot, Ctrl+Plus / Ctrl+Minus step the UI scale through 1×, 1.25×, 1.5× and 2×, Ctrl+0
// sets it back to 1×.
#include <array>

namespace engine::render {

enum class WindowShortcut {
  None,
  ToggleFps,
  ToggleFullscreen,
  Screenshot,
  UiScaleUp,
  UiScaleDown,
  UiScaleReset
};

// An SDL key (SDL_Keycode) with its modifiers (SDL_Keymod).
WindowShortcut ShortcutOf(int key, int modifiers);

inline constexpr std::array<float, 4> kUiScales{1.f, 1.25f, 1.5f, 2.f};
// The step of kUiScales `direction` steps (+1 / -1) from the one nearest `current`, kept inside.
float StepUiScale(float current, int direction);
// The nearest step to any stored value (a hand-edited preference), 1 for nonsense.
float NearestUiScale(float value);

}  // namespace engine::render
