#pragma once
// The keyboard outside text editing, run by the event system after the pointer each frame:
//   Tab / Shift+Tab  focus the next / previous field, button, toggle or slider of the top
//                    window, in hierarchy order, wrapping around (a field starts editing)
//   arrow keys       move the focused slider a tenth of its range (right and up raise it)
//   Enter            presses the focused button or toggle; otherwise the top window's default
//                    button (WindowKeys), after the focused field has taken this frame's typing
//   Space            presses the focused button or toggle
//   Escape           presses the top window's cancel button (WindowKeys, else a button named
//                    "Close", "Back" or "Cancel" in it), which closes the window; without one,
//                    the screen's own button of that name on a canvas, which goes back
// The top window is the last shown child, holding widgets, of the highest canvas that has one (a
// canvas's own buttons, such as a lone Exit, are no window unless they carry WindowKeys, nor are
// the bars of the screen marked with KeyboardBar). Without a window the keyboard walks the canvas's own widgets, those of its
// bars included. Main thread only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Button;
class EventSystem;

// Put on a window to name its keyboard buttons.
class WindowKeys : public Component {
 public:
  Ref<Button> defaultButton;
  Ref<Button> cancelButton;
  static void Reflect(TypeBuilder& t);
};

// Put on a bar of a screen's own buttons (a menu strip along an edge): its buttons belong to the
// screen, not to a window, so Tab walks them together with the screen's other buttons.
class KeyboardBar : public Component {
 public:
  static void Reflect(TypeBuilder&) {}
};

class KeyboardNavigation {
 public:
  void ProcessFrame(EventSystem& events);

  // The window the keyboard works in now; null when no canvas shows a widget.
  static GameObject* TopWindow();
  // The widgets of a window that take the focus, in hierarchy order.
  static std::vector<GameObject*> Focusable(GameObject& window);

 private:
  static void MoveFocus(EventSystem& events, bool backwards);
  static void Submit(EventSystem& events);
  static void Cancel();
};

}  // namespace engine::ui
