#pragma once
// EventSystem: lays out the canvases and turns the frame's pointer steps (Input) into UI events,
// once per frame before Start and Update. For the primary button:
//   press    PointerDown on the first handler from the hit object up (else the click handler
//            becomes the pressed object); clickCount counts presses on the same object less than
//            doubleClickTime apart (unscaled time)
//   move     past dragThreshold pixels: BeginDrag on the first drag handler from the press up,
//            PointerUp to a pressed object that is not the dragged one (it will not be clicked);
//            then Drag on every move
//   release  PointerUp to the pressed object; PointerClick when released over it; Drop on the
//            first drop handler from the object under the pointer up (when dragging); EndDrag
//            to the dragged object
// A press that hits no UI goes to the world's press hook (colliders). The object under the pointer
// is the hovered one (highlighted widgets); the mouse wheel goes to the first scroll handler from
// it up. Then the keyboard (KeyboardNavigation.h): Tab, Enter, Space and Escape. Main thread only.
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/PointerEventData.h"

namespace engine {
class Engine;
}

namespace engine::ui {

class EventSystem {
 public:
  static EventSystem& current();

  float doubleClickTime = 0.3f;
  float dragThreshold = 10;  // window points; multiplied by the pixel density

  // Starts processing input each frame of this engine (before Start/Update).
  void Attach(Engine& engine);
  void Detach();
  // One frame: applies the queued input and delivers the events.
  void ProcessFrame();

  const PointerEventData& pointer() const { return data_; }
  // Everything under a screen point, topmost first.
  void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& out);
  bool IsPointerOverGameObject();

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* object) { selected_ = object; }
  // The topmost object under the pointer once the pointer has moved; null otherwise.
  GameObject* hoveredGameObject() const { return hovered_.get(); }

  // Called with the screen position of a press that hit no UI.
  void SetWorldPressHook(std::function<void(Vector2)> hook) { worldPress_ = std::move(hook); }

  // Forgets the pointer state (a new scene in tests).
  void Reset();

 private:
  void Move(Vector2 position);
  void Press(Vector2 position);
  void Release(Vector2 position);
  void Scroll(Vector2 delta);
  void UpdateHovered();
  GameObject* HitAt(Vector2 position);

  PointerEventData data_;
  Ref<GameObject> lastPress_;
  Ref<GameObject> selected_;
  Ref<GameObject> hovered_;
  bool pointerSeen_ = false;
  bool pressed_ = false;
  KeyboardNavigation keyboard_;
  Engine* engine_ = nullptr;
  int pump_ = -1;
  std::function<void(Vector2)> worldPress_;
  std::vector<RaycastResult> hits_;
};

}  // namespace engine::ui
