/*
 * Lets the keyboard work the UI: Tab moves the focus, Return and Space press widgets, Escape
 * presses a cancel button and the arrows move a slider. ProcessFrame takes the frame's key presses
 * in order and hands each to its action. These rely on TopWindow to choose the window that
 * receives the keys and on a depth-first walk for the tab order. Nothing is cached between keys,
 * so a window opened or closed by one press already counts for the next.
 */
#include "engine/ui/KeyboardNavigation.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {
namespace {

// The widget on an object that takes the keyboard's focus, if it is shown and interactable.
Selectable* FocusableOn(GameObject& o) {
  if (!o.activeInHierarchy()) return nullptr;
  Selectable* widget = nullptr;
  if (auto* field = o.GetComponent<InputField>())
    widget = field;
  else if (auto* button = o.GetComponent<Button>())
    widget = button;
  else if (auto* toggle = o.GetComponent<Toggle>())
    widget = toggle;
  else if (auto* slider = o.GetComponent<Slider>())
    widget = slider;
  if (widget == nullptr || !widget->enabled() || !widget->IsInteractable()) return nullptr;
  return widget;
}

// Appends the object before its children and the children in their order, which gives the tab
// order. An inactive object hides its whole subtree.
void CollectFocusable(GameObject& o, std::vector<GameObject*>& out) {
  if (!o.activeSelf()) return;
  if (FocusableOn(o) != nullptr) out.push_back(&o);
  for (GameObject* child : o.transform().children()) {
    if (child != nullptr) CollectFocusable(*child, out);
  }
}

bool HoldsFocusable(GameObject& o) {
  std::vector<GameObject*> found;
  CollectFocusable(o, found);
  return !found.empty();
}

// The focused slider, when the keyboard's focus is on one.
Slider* FocusedSlider(EventSystem& events) {
  GameObject* selected = events.currentSelectedGameObject();
  if (selected == nullptr || FocusableOn(*selected) == nullptr) return nullptr;
  return selected->GetComponent<Slider>();
}

// The arrows move a slider a tenth of its range (a whole step for whole numbers) a press.
void Nudge(Slider& slider, bool up) {
  const float range = slider.maxValue - slider.minValue;
  // A range from 0 to 50 moves by 5 a press.
  const float step = slider.wholeNumbers ? 1.f : range / 10.f;
  slider.SetValue(slider.value + (up ? step : -step));
}

// Presses a button or flips a toggle as a click would.
void Press(GameObject& o) {
  PointerEventData click;
  click.button = 0;
  click.clickCount = 1;
  Execute<IPointerClickHandler>(&o, [&](IPointerClickHandler& h) { h.OnPointerClick(click); });
}

bool Usable(const Button* button) {
  return button != nullptr && button->isActiveAndEnabled() && button->IsInteractable();
}

// A disabled WindowKeys counts as none.
WindowKeys* KeysOf(GameObject& window) {
  auto* keys = window.GetComponent<WindowKeys>();
  return keys != nullptr && keys->enabled() ? keys : nullptr;
}

// Names must match exactly, including upper and lower case.
constexpr std::array<std::string_view, 3> kCancelNames{"Close", "Back", "Cancel"};

Button* CancelNamed(GameObject& o) {
  if (std::find(kCancelNames.begin(), kCancelNames.end(), o.name()) == kCancelNames.end())
    return nullptr;
  auto* button = o.GetComponent<Button>();
  return Usable(button) ? button : nullptr;
}

// Searches the whole window in tab order, at any depth; the first match wins.
Button* NamedCancelButton(GameObject& window) {
  for (GameObject* o : KeyboardNavigation::Focusable(window)) {
    if (Button* button = CancelNamed(*o)) return button;
  }
  return nullptr;
}

// A screen's own Back (or Close, Cancel) button, placed on a canvas itself.
Button* ScreenBackButton() {
  // Only direct children of a canvas are looked at, so a Close button inside some window isn't
  // taken for the screen's own.
  for (Canvas* canvas : UiSystem::Get().CanvasesTopFirst()) {
    if (canvas == nullptr) continue;
    for (GameObject* child : canvas->gameObject().transform().children()) {
      if (child == nullptr || !child->activeInHierarchy()) continue;
      if (Button* button = CancelNamed(*child)) return button;
    }
  }
  return nullptr;
}

// The focused widget when it is usable and inside the top window: a window shown over the
// focused widget takes the keys (Enter then means the window's default button, not the widget
// behind it).
GameObject* FocusInTopWindow(EventSystem& events) {
  GameObject* selected = events.currentSelectedGameObject();
  if (selected == nullptr || FocusableOn(*selected) == nullptr) return nullptr;
  GameObject* window = KeyboardNavigation::TopWindow();
  // With no top window there is nothing to cover the widget, so it keeps the keys.
  if (window == nullptr || selected == window ||
      selected->transform().IsChildOf(window->transform()))
    return selected;
  return nullptr;
}

}  // namespace

void WindowKeys::Reflect(TypeBuilder& t) {
  t.Field("defaultButton", &WindowKeys::defaultButton)
      .Field("cancelButton", &WindowKeys::cancelButton);
}

// Finds the object that the keys belong to: a canvas's child first, then a canvas itself, or null
// when nothing can take the focus.
GameObject* KeyboardNavigation::TopWindow() {
  const std::vector<Canvas*> canvases = UiSystem::Get().CanvasesTopFirst();
  for (Canvas* canvas : canvases) {
    if (canvas == nullptr) continue;
    const auto children = canvas->gameObject().transform().children();
    // Children are tried from last to first, so of two open windows the later sibling gets the
    // keys.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      GameObject* child = *it;
      if (child == nullptr || !child->activeInHierarchy()) continue;
      // A canvas's own button is no window, unless it says it is one (a message window that
      // closes when pressed).
      if (FocusableOn(*child) != nullptr && KeysOf(*child) == nullptr) continue;
      // An enabled KeyboardBar never counts as a window, even if it holds buttons.
      if (auto* bar = child->GetComponent<KeyboardBar>(); bar != nullptr && bar->enabled())
        continue;
      // A panel without a focusable widget is passed over, so a purely decorative one on top
      // doesn't block the window below.
      if (HoldsFocusable(*child)) return child;
    }
  }
  // No window: the widgets placed on a canvas itself.
  for (Canvas* canvas : canvases) {
    if (canvas != nullptr && HoldsFocusable(canvas->gameObject())) return &canvas->gameObject();
  }
  return nullptr;
}

std::vector<GameObject*> KeyboardNavigation::Focusable(GameObject& window) {
  std::vector<GameObject*> out;
  CollectFocusable(window, out);
  return out;
}

void KeyboardNavigation::ProcessFrame(EventSystem& events) {
  for (const KeyPress& key : Input::keyPresses()) {
    switch (key.key) {
      case KeyCode::Tab:
        MoveFocus(events, key.shift);
        break;
      case KeyCode::Return:
        Submit(events);
        break;
      case KeyCode::Space:
        if (GameObject* selected = FocusInTopWindow(events);
            selected != nullptr && selected->GetComponent<InputField>() == nullptr) {
          Press(*selected);
        }
        break;
      case KeyCode::Escape:
        Cancel();
        break;
      case KeyCode::Left:
      case KeyCode::Right:
      case KeyCode::Up:
      case KeyCode::Down:
        if (Slider* slider = FocusedSlider(events))
          Nudge(*slider, key.key == KeyCode::Right || key.key == KeyCode::Up);
        break;
      default:
        break;
    }
  }
}

void KeyboardNavigation::MoveFocus(EventSystem& events, bool backwards) {
  GameObject* window = TopWindow();
  if (window == nullptr) return;
  const std::vector<GameObject*> widgets = Focusable(*window);
  if (widgets.empty()) return;
  const auto at = std::find(widgets.begin(), widgets.end(), events.currentSelectedGameObject());
  const auto count = static_cast<std::ptrdiff_t>(widgets.size());
  std::ptrdiff_t next = 0;
  if (at == widgets.end()) {
    next = backwards ? count - 1 : 0;
  } else {
    // Stepping back adds count - 1 instead of subtracting 1, which keeps the sum from going
    // negative. With 4 widgets, back from 0 gives 3 % 4 = 3, and forward from 3 gives 4 % 4 = 0.
    next = ((at - widgets.begin()) + (backwards ? count - 1 : 1)) % count;
  }
  GameObject* target = widgets[static_cast<std::size_t>(next)];
  if (auto* field = target->GetComponent<InputField>()) {
    // An input field must be activated, not just selected, or it would ignore typing; activation
    // also selects it.
    field->ActivateInputField();
  } else {
    events.SetSelectedGameObject(target);
  }
}

void KeyboardNavigation::Submit(EventSystem& events) {
  GameObject* selected = FocusInTopWindow(events);
  if (selected != nullptr) {
    if (auto* field = selected->GetComponent<InputField>()) {
      // The field takes this frame's characters first, so the default button's handler works with
      // the complete text. Unlike other widgets, a field then goes on to the default button.
      field->TakeTyping();
    } else {
      Press(*selected);
      return;
    }
  }
  // Asked for only after TakeTyping, whose change event may run listeners that open or close
  // windows.
  GameObject* window = TopWindow();
  if (window == nullptr) return;
  WindowKeys* keys = KeysOf(*window);
  if (keys == nullptr) return;
  Button* button = keys->defaultButton.get();
  if (Usable(button)) Press(button->gameObject());
}

// Tries the window's assigned cancel button, then one inside it with a cancel name, then the
// screen's own. An unusable button falls through to the next choice.
void KeyboardNavigation::Cancel() {
  Button* button = nullptr;
  if (GameObject* window = TopWindow()) {
    if (WindowKeys* keys = KeysOf(*window)) button = keys->cancelButton.get();
    if (!Usable(button)) button = NamedCancelButton(*window);
  }
  if (!Usable(button)) button = ScreenBackButton();
  // No further check is needed: what is left is either usable or null.
  if (button != nullptr) Press(button->gameObject());
}

}  // namespace engine::ui
