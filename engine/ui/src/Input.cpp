/*
 * Collects input events in a queue and turns them into one frame's state when BeginFrame runs. The
 * Queue methods only append, so nothing they report is visible to the getters before the next
 * BeginFrame, which first clears the per-frame data and then replays the queue in order of
 * arrival. Held buttons, the pointer position and unfinished touches carry over between frames.
 * Everything lives in a single shared State, and the first finger also drives the pointer and
 * button 0.
 */
#include "engine/ui/Input.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// One event of any kind; only the members that its kind uses are filled in. A scroll carries its
// delta in position.
struct Queued {
  enum class Kind { Move, Button, Touch, Key, Text, Scroll } kind;
  Vector2 position;
  int button = 0;
  bool down = false;
  Touch::Phase phase = Touch::Phase::Began;
  int finger = 0;
  KeyPress key;
  std::string text;
};

struct State {
  Vector2 pointer;
  // held lasts until the release, while down and up mark changes within the current frame. A press
  // and release in one frame set both and leave held false.
  std::array<bool, 3> held{}, down{}, up{};
  std::vector<Touch> touches;
  std::vector<KeyPress> keys;
  std::string text;
  Vector2 scroll;
  // Pointer moves and button changes in the order they happened, which the down and up flags alone
  // can't tell. A button of -1 marks a plain move.
  std::vector<Input::PointerStep> steps;
  std::vector<Queued> queue;
  std::string clipboard;
  std::function<std::string()> getClipboard;
  std::function<void(const std::string&)> setClipboard;
};

// A function-local static is built on first use, so calls from other static initialisers find it
// ready.
State& S() {
  static State s;
  return s;
}

bool ValidButton(int b) {
  return b >= 0 && b < 3;
}

}  // namespace

Vector3 Input::mousePosition() {
  return Vector3(S().pointer);
}
bool Input::GetMouseButtonDown(int b) {
  return ValidButton(b) && S().down[b];
}
bool Input::GetMouseButton(int b) {
  return ValidButton(b) && S().held[b];
}
bool Input::GetMouseButtonUp(int b) {
  return ValidButton(b) && S().up[b];
}
int Input::touchCount() {
  return static_cast<int>(S().touches.size());
}
Touch Input::GetTouch(int i) {
  return i >= 0 && i < touchCount() ? S().touches[i] : Touch{};
}
bool Input::GetKeyDown(KeyCode key) {
  return std::any_of(S().keys.begin(), S().keys.end(),
                     [key](const KeyPress& k) { return k.key == key; });
}
// The reference points into the shared state, so its contents change at the next BeginFrame or
// Reset.
const std::vector<KeyPress>& Input::keyPresses() {
  return S().keys;
}
Vector2 Input::mouseScrollDelta() {
  return S().scroll;
}

std::string Input::GetClipboardText() {
  // The two halves of the backend are checked separately; without a getter the text comes from the
  // internal clipboard.
  return S().getClipboard ? S().getClipboard() : S().clipboard;
}
void Input::SetClipboardText(const std::string& text) {
  if (S().setClipboard)
    S().setClipboard(text);
  else
    S().clipboard = text;
}
void Input::SetClipboardBackend(std::function<std::string()> get,
                                std::function<void(const std::string&)> set) {
  S().getClipboard = std::move(get);
  S().setClipboard = std::move(set);
}
const std::string& Input::inputString() {
  return S().text;
}
const std::vector<Input::PointerStep>& Input::pointerSteps() {
  return S().steps;
}

void Input::QueuePointerMove(Vector2 p) {
  S().queue.push_back({Queued::Kind::Move, p});
}
void Input::QueuePointerButton(int button, bool down) {
  Queued q{Queued::Kind::Button};
  q.button = button;
  q.down = down;
  S().queue.push_back(std::move(q));
}
void Input::QueueTouch(int finger, Touch::Phase phase, Vector2 p) {
  Queued q{Queued::Kind::Touch, p};
  q.finger = finger;
  q.phase = phase;
  S().queue.push_back(std::move(q));
}
void Input::QueueKey(KeyCode key, bool shift, bool ctrl) {
  Queued q{Queued::Kind::Key};
  q.key = {key, shift, ctrl};
  S().queue.push_back(std::move(q));
}
void Input::QueueScroll(Vector2 delta) {
  Queued q{Queued::Kind::Scroll, delta};
  S().queue.push_back(std::move(q));
}
void Input::QueueText(std::string utf8) {
  Queued q{Queued::Kind::Text};
  q.text = std::move(utf8);
  S().queue.push_back(std::move(q));
}

void Input::BeginFrame() {
  State& s = S();
  s.down = {};
  s.up = {};
  s.keys.clear();
  s.text.clear();
  s.scroll = {};
  s.steps.clear();
  // Touches that ended last frame are gone; the others are stationary until they move.
  std::erase_if(s.touches, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
  for (auto& t : s.touches) t.phase = Touch::Phase::Stationary;
  auto pointerButton = [&](int button, bool down) {
    // A repeated press or release changes nothing, so it makes no second down or up and no step.
    if (!ValidButton(button) || s.held[button] == down) return;
    s.held[button] = down;
    (down ? s.down : s.up)[button] = true;
    s.steps.push_back({s.pointer, button, down});
  };
  for (Queued& q : s.queue) {
    switch (q.kind) {
      case Queued::Kind::Move:
        s.pointer = q.position;
        s.steps.push_back({s.pointer, -1, false});
        break;
      case Queued::Kind::Button:
        pointerButton(q.button, q.down);
        break;
      case Queued::Kind::Touch: {
        auto it = std::find_if(s.touches.begin(), s.touches.end(),
                               [&](const Touch& t) { return t.fingerId == q.finger; });
        if (it == s.touches.end()) {
          // A move or end for an unknown finger is dropped; only Began can open a touch.
          if (q.phase != Touch::Phase::Began) break;
          s.touches.push_back({q.finger, q.position, Touch::Phase::Began});
          it = s.touches.end() - 1;
        } else {
          it->position = q.position;
          // A second Began for a finger already down counts as a move, so the touch isn't added
          // twice.
          it->phase = q.phase == Touch::Phase::Began ? Touch::Phase::Moved : q.phase;
        }
        // The first finger is the pointer.
        if (it != s.touches.begin()) break;
        // The position is set before the button changes, because pointerButton copies the pointer
        // into its step.
        s.pointer = q.position;
        if (q.phase == Touch::Phase::Began)
          pointerButton(0, true);
        else if (q.phase == Touch::Phase::Ended)
          pointerButton(0, false);
        else
          s.steps.push_back({s.pointer, -1, false});
        break;
      }
      case Queued::Kind::Key:
        s.keys.push_back(q.key);
        break;
      case Queued::Kind::Text:
        s.text += q.text;
        break;
      case Queued::Kind::Scroll:
        // Several scroll events in one frame add up.
        s.scroll = s.scroll + q.position;
        break;
    }
  }
  s.queue.clear();
}

void Input::Reset() {
  // The clipboard's connection to the window outlives a reset of the input state.
  State& s = S();
  // Moved out first, since assigning a fresh State clears both functions along with the queue and
  // the internal clipboard text.
  auto get = std::move(s.getClipboard);
  auto set = std::move(s.setClipboard);
  s = State{};
  s.getClipboard = std::move(get);
  s.setClipboard = std::move(set);
}

}  // namespace engine
