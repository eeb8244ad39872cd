#pragma once
// What the event system hands to pointer handlers, and the handler interfaces a component
// implements to receive pointer events. A handler is found on the hit object or, failing that, on
// its nearest ancestor that has one (enabled components of active objects only).
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

namespace engine::ui {

struct RaycastResult {
  Ref<GameObject> gameObject;
  Vector2 screenPosition;
  int sortingOrder = 0;
  int depth = 0;  // draw position inside its canvas; higher is on top
};

struct PointerEventData {
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  int button = 0;
  // Presses on the same object within the double-click time count up.
  int clickCount = 0;
  double clickTime = 0;
  bool dragging = false;
  bool eligibleForClick = false;
  Ref<GameObject> pointerEnter;
  Ref<GameObject> pointerPress;
  Ref<GameObject> pointerDrag;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  // The mouse wheel's turn for a scroll event (y > 0: scroll up).
  Vector2 scrollDelta;
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IDropHandler {
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& e) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};

// The first object, from `start` up through its ancestors, with an enabled component that
// implements H; null when none has one.
template <class H>
GameObject* GetEventHandler(GameObject* start) {
  for (GameObject* o = start; o; o = o->transform().parentObject())
    for (const auto& c : o->components())
      if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return o;
  return nullptr;
}

// Calls the handler H on every enabled component of `target` that implements it; returns whether
// any did. Exceptions are logged and reported; the other handlers still run.
template <class H, class F>
bool Execute(GameObject* target, F&& call);

}  // namespace engine::ui

#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"

namespace engine::ui {

template <class H, class F>
bool Execute(GameObject* target, F&& call) {
  if (!target) return false;
  bool any = false;
  // Collected first: a handler may add or remove components.
  H* handlers[16];
  int n = 0;
  for (const auto& c : target->components())
    if (c->isActiveAndEnabled())
      if (H* h = dynamic_cast<H*>(c.get()); h && n < 16) handlers[n++] = h;
  const Ref<GameObject> alive(target);
  for (int i = 0; i < n && alive; ++i) {
    any = true;
    try {
      call(*handlers[i]);
    } catch (const std::exception& e) {
      log::Error("A pointer handler on {} failed: {}", alive ? alive->name() : "?", e.what());
      CrashLog::RecordException(e);
    }
  }
  return any;
}

}  // namespace engine::ui
