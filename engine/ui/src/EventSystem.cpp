/*
 * Turns each frame's pointer steps into calls on the handler interfaces. ProcessFrame runs as an
 * engine pump: it lays out the canvases, replays moves, presses and releases in order, then
 * updates the hovered object, the wheel and the keyboard. A press picks the object that owns the
 * click and the one that owns the drag; moves and the release act on those two, kept in data_
 * until the release clears them. Objects are held through Ref because handlers may destroy them.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/gfx/Screen.h"
#include "engine/ui/Input.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

EventSystem& EventSystem::current() {
  static EventSystem system;
  return system;
}

void EventSystem::Attach(Engine& engine) {
  // Detaching first keeps a second Attach from leaving two pumps running.
  Detach();
  engine_ = &engine;
  pump_ = engine.AddPump([this] { ProcessFrame(); });
}

void EventSystem::Detach() {
  // The stored engine is used only while it is still the current one; otherwise the pump is just
  // forgotten.
  if (engine_ && Engine::Current() == engine_ && pump_ >= 0) engine_->RemovePump(pump_);
  engine_ = nullptr;
  pump_ = -1;
  Reset();
}

// Drops a press or drag in progress without calling its handlers; worldPress_ stays set.
void EventSystem::Reset() {
  data_ = {};
  lastPress_ = nullptr;
  selected_ = nullptr;
  hovered_ = nullptr;
  pointerSeen_ = false;
  pressed_ = false;
}

void EventSystem::RaycastAll(Vector2 p, std::vector<RaycastResult>& out) {
  UiSystem::Get().RaycastAll(p, out);
}

bool EventSystem::IsPointerOverGameObject() {
  return UiSystem::Get().Raycast(Vector2(Input::mousePosition())) != nullptr;
}

GameObject* EventSystem::HitAt(Vector2 p) {
  UiSystem::Get().RaycastAll(p, hits_);
  // A miss still records the point, with a null object.
  data_.pointerCurrentRaycast = hits_.empty() ? RaycastResult{nullptr, p} : hits_.front();
  return data_.pointerCurrentRaycast.gameObject.get();
}

void EventSystem::ProcessFrame() {
  // Lay the canvases out every frame, pointer or not, so that rectangles read by components and
  // tools (world corners, screen rectangles) match the screen even when nothing is drawn.
  UiSystem::Get().Rebuild();
  Input::BeginFrame();
  for (const Input::PointerStep& step : Input::pointerSteps()) {
    // A negative button marks a move. Steps of buttons other than 0 are passed over.
    if (step.button < 0)
      Move(step.position);
    else if (step.button == 0 && step.down)
      Press(step.position);
    else if (step.button == 0)
      Release(step.position);
  }
  UpdateHovered();
  if (const Vector2 wheel = Input::mouseScrollDelta(); wheel.x != 0 || wheel.y != 0) Scroll(wheel);
  keyboard_.ProcessFrame(*this);
}

// Every frame, not only on moves: what is under a still pointer changes when a window opens.
void EventSystem::UpdateHovered() {
  // Until the first pointer step the stored position is only a default, so nothing counts as
  // hovered.
  if (!Input::pointerSteps().empty()) pointerSeen_ = true;
  if (!pointerSeen_) return;
  UiSystem::Get().RaycastAll(data_.position, hits_);
  hovered_ = hits_.empty() ? nullptr : hits_.front().gameObject.get();
}

void EventSystem::Scroll(Vector2 delta) {
  GameObject* over = HitAt(data_.position);
  data_.scrollDelta = delta;
  if (GameObject* target = GetEventHandler<IScrollHandler>(over))
    Execute<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(data_); });
  // Cleared so that later events do not carry an old wheel turn.
  data_.scrollDelta = {};
}

void EventSystem::Move(Vector2 p) {
  data_.delta = p - data_.position;
  data_.position = p;
  if (!pressed_) return;
  GameObject* drag = data_.pointerDrag.get();
  if (!drag) return;
  HitAt(p);
  if (!data_.dragging) {
    const Vector2 d = p - data_.pressPosition;
    // Small movements stay a click. With a threshold of 10 and a density of 2, a move of (12, 16)
    // is 20 pixels long and just starts the drag.
    if (std::hypot(d.x, d.y) < dragThreshold * Screen::pixelDensity()) return;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
    data_.dragging = true;
  }
  // When the drag belongs to another object, such as a scroll view around a button, the pressed
  // one gets its pointer-up now and loses its click. If one object owns both, as a slider does,
  // the press lasts until the release.
  if (GameObject* press = data_.pointerPress.get(); press && press != drag) {
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    data_.eligibleForClick = false;
    data_.pointerPress = nullptr;
  }
  // Read again, since the handlers above may have destroyed the object.
  if (GameObject* d = data_.pointerDrag.get())
    Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Press(Vector2 p) {
  data_.delta = p - data_.position;
  data_.position = p;
  data_.pressPosition = p;
  data_.button = 0;
  data_.eligibleForClick = true;
  data_.dragging = false;
  pressed_ = true;
  GameObject* over = HitAt(p);
  data_.pointerPressRaycast = data_.pointerCurrentRaycast;
  // The selection follows presses: a press elsewhere ends the editing of a field.
  if (selected_ && (!over || !over->transform().IsChildOf(selected_->transform())))
    selected_ = nullptr;
  if (!over) {
    data_.pointerPress = nullptr;
    data_.pointerDrag = nullptr;
    // Only presses that hit no UI object reach the world.
    if (worldPress_) worldPress_(p);
    return;
  }
  // The nearest press handler owns the press; a click handler is looked for only when there is
  // none.
  GameObject* pressed = GetEventHandler<IPointerDownHandler>(over);
  if (pressed)
    Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
  else
    pressed = GetEventHandler<IPointerClickHandler>(over);
  const double now = Time::unscaledTime();
  // Each press is compared with the one before: at 0, 0.2 and 0.4 seconds with a limit of 0.3, the
  // count goes 1, 2, 3.
  if (pressed && pressed == lastPress_.get() && now - data_.clickTime < doubleClickTime)
    ++data_.clickCount;
  else
    data_.clickCount = 1;
  data_.clickTime = now;
  data_.pointerPress = pressed;
  data_.pointerDrag = GetEventHandler<IDragHandler>(over);
}

void EventSystem::Release(Vector2 p) {
  data_.delta = p - data_.position;
  data_.position = p;
  pressed_ = false;
  GameObject* over = HitAt(p);
  if (GameObject* press = data_.pointerPress.get()) {
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    // The click needs the release to lead to the same object: pressing one button and letting go
    // over another clicks neither.
    if (data_.eligibleForClick &&
        data_.pointerPress.get() == GetEventHandler<IPointerClickHandler>(over))
      Execute<IPointerClickHandler>(press,
                                    [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
  }
  // Drop comes before end-drag, while pointerDrag still names the dragged object for the receiver.
  if (data_.pointerDrag && data_.dragging)
    if (GameObject* drop = GetEventHandler<IDropHandler>(over))
      Execute<IDropHandler>(drop, [&](IDropHandler& h) { h.OnDrop(data_); });
  data_.eligibleForClick = false;
  // Saved before clearing, for the next press's click count. It is null after a drag took the
  // press over, so the count restarts.
  lastPress_ = data_.pointerPress;
  data_.pointerPress = nullptr;
  if (GameObject* drag = data_.pointerDrag.get(); drag && data_.dragging)
    Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
  data_.dragging = false;
  data_.pointerDrag = nullptr;
}

}  // namespace engine::ui
