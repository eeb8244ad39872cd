#pragma once
// The UI system: one pass over every enabled canvas lays out the rectangles (anchors, layout
// groups, content fitters), and lists the graphics back to front with their screen rectangle,
// clip rectangle and opacity. Drawing and pointer hit-testing both read that list, so what is hit
// is what is seen: the topmost raycast target across all canvases (higher sorting order first,
// then later in the hierarchy), clipped by masks and scroll-view viewports, not under a canvas
// group that lets the pointer through. Main thread only; the list is valid until the tree changes.
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Vector.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/Painter.h"
#include "engine/ui/PointerEventData.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace engine::ui {

class Canvas;
class Graphic;

class UiSystem {
 public:
  static UiSystem& Get();

  gfx::FontLibrary& fonts() { return fonts_; }

  struct Entry {
    Graphic* graphic;
    gfx::RectF rect;  // screen pixels, y down
    gfx::RectI clip;
    // The nearest mask's rectangle (empty without one) and the clip of the masks above it: a
    // graphic drawn outside its mask uses these instead of `clip`.
    gfx::RectI maskArea;
    gfx::RectI outsideClip;
    float alpha;
    float scale;
    bool hittable;  // raycast target and not let through by a canvas group
    bool flipX, flipY;
    int sortingOrder;
  };

  // Lays out every canvas for the current screen size and rebuilds the list.
  void Rebuild();
  const std::vector<Entry>& entries() const { return entries_; }
  void Draw(gfx::Painter& painter);

  // Everything under a screen point (pixels, origin lower left), topmost first.
  void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& out);
  // The topmost object hit, or null.
  GameObject* Raycast(Vector2 screenPosition);
  // The screen rectangle (pixels, origin lower left) of a UI object as last laid out.
  static Rect ScreenRect(const RectTransform& rt);

  // The shown root canvases as last laid out, the one drawn on top first.
  std::vector<Canvas*> CanvasesTopFirst() const {
    return std::vector<Canvas*>(sorted_.rbegin(), sorted_.rend());
  }

  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);

 private:
  struct Frame {
    Vector2 pivot;  // world position of the pivot (screen pixels, y up)
    Vector2 scale;  // world units per local unit
    Vector2 size;   // local size of the rectangle
    Vector2 pivotFraction;
  };
  void LayoutCanvas(Canvas& canvas);
  // `viewport`: the object is the viewport of its parent's scroll view (it clips its content).
  // `coversScreen`: the object is a top-level canvas, laid over the whole screen.
  struct Clipping {
    gfx::RectI clip;     // everything the masks above allow
    gfx::RectI mask;     // the nearest mask's rectangle, or empty
    gfx::RectI outside;  // the clip before the nearest mask
  };
  // Where an entry may draw: its clip, or for one drawn outside its mask the parts of its
  // outside clip around the mask; returns how many rectangles were written.
  static int DrawAreas(const Entry& e, gfx::RectI out[4]);
  void Walk(GameObject& o, const Frame& parent, Clipping clip, float alpha, bool blocks,
            int sortingOrder, float canvasScale, bool isRoot, bool viewport = false,
            bool coversScreen = false);

  gfx::FontLibrary fonts_;
  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> sorted_;
  std::vector<Entry> entries_;
  std::vector<Graphic*> scratch_;
};

}  // namespace engine::ui
