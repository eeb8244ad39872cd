#pragma once
// Input: the pointer, touch and keyboard state of the current frame. The window (or the driver)
// queues raw events between frames; when a frame begins the queue is applied, so "down this
// frame" and "released this frame" hold for exactly one frame and a press and release that came
// between two frames are both seen. A touch drives the same pointer as the mouse. Screen
// positions are pixels with the origin at the lower left. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Vector.h"

namespace engine {

enum class KeyCode {
  None,
  Return,
  Escape,
  Backspace,
  Delete,
  Left,
  Right,
  Home,
  End,
  Tab,
  Up,
  Down,
  Space,
  // Letters that matter as shortcuts with Ctrl (select all, copy, cut, paste); typed letters
  // arrive as text.
  A,
  C,
  V,
  X,
};

// One key press with the modifiers held at the time.
struct KeyPress {
  KeyCode key = KeyCode::None;
  bool shift = false;
  bool ctrl = false;
};

struct Touch {
  int fingerId = 0;
  Vector2 position;
  enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
 public:
  static Vector3 mousePosition();
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static int touchCount();
  // Null index gives an empty touch.
  static Touch GetTouch(int index);
  static bool GetKeyDown(KeyCode key);
  // The key presses of this frame, in arrival order.
  static const std::vector<KeyPress>& keyPresses();
  // Text typed this frame (UTF-8).
  static const std::string& inputString();
  // How far the mouse wheel turned this frame: y > 0 away from the player (scroll up).
  static Vector2 mouseScrollDelta();

  // The system clipboard: the window connects it; without one (headless) it is kept in memory.
  static std::string GetClipboardText();
  static void SetClipboardText(const std::string& text);
  static void SetClipboardBackend(std::function<std::string()> get,
                                  std::function<void(const std::string&)> set);

  // Raw events, applied when the next frame begins. Buttons: 0 left, 1 right, 2 middle.
  static void QueuePointerMove(Vector2 position);
  static void QueuePointerButton(int button, bool down);
  static void QueueTouch(int fingerId, Touch::Phase phase, Vector2 position);
  static void QueueKey(KeyCode key, bool shift = false, bool ctrl = false);
  static void QueueText(std::string utf8);
  static void QueueScroll(Vector2 delta);

  // One pointer change of this frame, in arrival order; the event system walks these.
  struct PointerStep {
    Vector2 position;
    int button = -1;  // -1: only a move
    bool down = false;
  };
  static const std::vector<PointerStep>& pointerSteps();

  // Applies the queue: called at the start of every frame.
  static void BeginFrame();
  // Forgets everything (tests, a new engine).
  static void Reset();
};

}  // namespace engine
