/*
 * Checks which object lies under a screen point and which handler calls a pointer gesture causes.
 * The picking tests ask UiSystem directly, with points that At converts from positions relative to
 * the middle of the canvas. The gesture tests queue Input events and run a frame to have them
 * handled, then compare the log that Recorder and DropCell share with the expected order of calls.
 * Object positions and sizes are chosen so that each tested point lies clearly inside or outside a
 * rectangle.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>

#include "ComponentOf.h"
#include "UiFixture.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui::test {
namespace {

using EventLog = std::vector<std::string>;

// Logs every pointer event it receives as "object:Event".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
 public:
  EventLog* log = nullptr;
  bool draggable = true;
  // Keeps the count of the latest click, and stays 0 until one arrives.
  int lastClickCount = 0;

  // Entries look like "Item:Down", so one log can hold the events of several objects in the order
  // they came. Without a log the call does nothing.
  void Note(const char* what) {
    if (log) log->push_back(gameObject().name() + ":" + what);
  }
  void OnPointerDown(PointerEventData&) override { Note("Down"); }
  void OnPointerUp(PointerEventData&) override { Note("Up"); }
  void OnPointerClick(PointerEventData& e) override {
    lastClickCount = e.clickCount;
    Note("Click");
  }
  void OnBeginDrag(PointerEventData&) override {
    Note("BeginDrag");
    // Like an item view: while dragged it lets the pointer reach what lies below.
    if (auto* img = GetComponent<Image>()) img->raycastTarget = false;
  }
  void OnDrag(PointerEventData&) override { Note("Drag"); }
  void OnEndDrag(PointerEventData&) override {
    Note("EndDrag");
    // Undoes the change made in OnBeginDrag; otherwise later presses would go past the item to the
    // cell below it.
    if (auto* img = GetComponent<Image>()) img->raycastTarget = true;
  }
  void OnDrop(PointerEventData&) override { Note("Drop"); }
};

// A cell only takes drops; it has no drag handler.
class DropCell : public Component, public IDropHandler {
 public:
  // Must be set before a drop arrives, because OnDrop uses it without a check.
  EventLog* log = nullptr;
  void OnDrop(PointerEventData& e) override {
    log->push_back(gameObject().name() + ":Drop from " +
                   (e.pointerDrag ? e.pointerDrag->name() : std::string("nothing")));
  }
};

class EventSystemTest : public UiFixture {};

// First covers x from -100 to 100 and Second from -50 to 150. At x 0 and 20 both are hit and the
// later sibling wins, while at -90 only First is there. Popup covers 250 to 350 on the canvas with
// the higher sorting order.
TEST_F(EventSystemTest, TopmostTargetComesFromTheHigherCanvasThenTheLaterSibling) {
  GameObject& low = MakeCanvas("Low", 0);
  MakeImage("Background", low, {0, 0}, {1280, 720});
  MakeImage("First", low, {0, 0}, {200, 200});
  MakeImage("Second", low, {50, 0}, {200, 200});
  GameObject& high = MakeCanvas("High", 10);
  GameObject& popup = MakeImage("Popup", high, {300, 0}, {100, 100});

  auto& ui = UiSystem::Get();
  EXPECT_EQ(ui.Raycast(At({0, 0}))->name(), "Second");
  EXPECT_EQ(ui.Raycast(At({-90, 0}))->name(), "First");
  EXPECT_EQ(ui.Raycast(At({300, 0}))->name(), "Popup");
  EXPECT_EQ(ui.Raycast(At({600, 300}))->name(), "Background");

  std::vector<RaycastResult> all;
  // RaycastAll gives the hits from the topmost down, so its first entry matches what Raycast
  // returns for such a point.
  ui.RaycastAll(At({20, 0}), all);
  std::vector<std::string> names;
  for (auto& r : all) names.push_back(r.gameObject->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Second", "First", "Background"}));

  // A lower sorting order puts the whole canvas below.
  velmora_test::ComponentOf<Canvas>(high).sortingOrder = -1;
  MakeImage("Cover", high, {300, 0}, {100, 100});
  EXPECT_EQ(ui.Raycast(At({300, 0}))->name(), "Background");
  // Not a raycast target, or let through by a canvas group: the pointer goes past.
  velmora_test::ComponentOf<Canvas>(high).sortingOrder = 10;
  velmora_test::ComponentOf<Image>(popup).raycastTarget = false;
  EXPECT_EQ(ui.Raycast(At({300, 0}))->name(), "Cover");
  // The group sits on the canvas object and so covers both Popup and Cover beneath it.
  high.AddComponent<CanvasGroup>().blocksRaycasts = false;
  EXPECT_EQ(ui.Raycast(At({300, 0}))->name(), "Background");
}

TEST_F(EventSystemTest, ACanvasUnderAPlainHolderObjectIsCentredLikeATopLevelOne) {
  // A kept-alive holder (no canvas, no rectangle) with its window canvas below it, as the
  // network holder carries its reconnect window.
  GameObject& holder = GameObject::Create("Holder");
  holder.transform().SetLocalPosition({0, 0, 0});
  GameObject& canvas = GameObject::Create("Canvas", &holder.transform());
  auto& rt = canvas.AddComponent<RectTransform>();
  rt.SetSizeDelta({1280, 720});
  canvas.AddComponent<Canvas>().sortingOrder = 100;
  MakeImage("Window", canvas, {0, 0}, {560, 180});

  auto& ui = UiSystem::Get();
  // The window is 560 by 180 and centred, so it reaches 280 to each side and 90 up and down. The
  // two outer points lie 10 inside opposite corners, and the misses below lie 20 beyond the left
  // and right edges. An offset of the canvas caused by the holder would break one of them.
  for (const Vector2 p : {Vector2{0, 0}, Vector2{-270, -80}, Vector2{270, 80}}) {
    GameObject* hit = ui.Raycast(At(p));
    ASSERT_NE(hit, nullptr) << p.x << "," << p.y;
    EXPECT_EQ(hit->name(), "Window");
  }
  EXPECT_EQ(ui.Raycast(At({300, 0})), nullptr);
  EXPECT_EQ(ui.Raycast(At({-300, 0})), nullptr);
}

// The viewport covers y from -100 to 100. Outside is centred at 250 in the content and covers 200
// to 300, so it is clipped at first. Moving the content by -250 brings it to -50 to 50, and the
// same shift takes Inside out of the viewport.
TEST_F(EventSystemTest, ScrollViewportClipsHitsOfItsContent) {
  GameObject& canvas = MakeCanvas("Canvas", 0);
  MakeImage("Back", canvas, {0, 0}, {1280, 720});
  GameObject& view = MakeImage("Scroll", canvas, {0, 0}, {200, 200});
  GameObject& viewport = MakeRect("Viewport", view, {0, 0}, {200, 200});
  GameObject& content = MakeRect("Content", viewport, {0, 0}, {200, 600});
  MakeImage("Inside", content, {0, 0}, {200, 100});
  MakeImage("Outside", content, {0, 250}, {200, 100});  // above the viewport
  auto& sr = view.AddComponent<ScrollRect>();
  sr.viewport = &static_cast<RectTransform&>(viewport.transform());
  sr.content = &static_cast<RectTransform&>(content.transform());

  auto& ui = UiSystem::Get();
  EXPECT_EQ(ui.Raycast(At({0, 0}))->name(), "Inside");
  // The clipped item is not hit where it lies outside the viewport.
  EXPECT_EQ(ui.Raycast(At({0, 250}))->name(), "Back");
  // Scrolled into view it is hit.
  static_cast<RectTransform&>(content.transform()).SetAnchoredPosition({0, -250});
  EXPECT_EQ(ui.Raycast(At({0, 0}))->name(), "Outside");
}

TEST_F(EventSystemTest, CanvasesScaleFromTheReferenceSizeToTheWindow) {
  GameObject& canvas = MakeCanvas("Canvas", 0);
  // With its anchors at the upper right corner, a centre 50 left and 25 down puts the edges of a
  // 100 by 50 image exactly on the canvas edges.
  GameObject& corner = MakeImage("Corner", canvas, {-50, -25}, {100, 50});
  auto& rt = static_cast<RectTransform&>(corner.transform());
  rt.SetAnchorMin({1, 1});
  rt.SetAnchorMax({1, 1});
  struct Case {
    int width, height;
    float density;
    // For 1280 by 1440 the width ratio is 1 and the height ratio 2; halfway between their
    // logarithms is the square root of 2, about 1.414, not the plain mean 1.5.
    float scale;  // screen pixels per reference pixel
  } cases[] = {
      {1280, 720, 1, 1},
      {2560, 1440, 2, 2},  // a high-density window of the same size in points
      {640, 360, 1, 0.5f},
      {1280, 1440, 1, std::sqrt(2.f)},  // the ratios 1 and 2 blended halfway in log space
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Screen::Set(c.width, c.height, c.density);
    EXPECT_NEAR(velmora_test::ComponentOf<Canvas>(canvas).scaleFactor(), c.scale, 1e-4f);
    // The frame lets the layout follow the new screen size before the rectangle is read.
    engine().RunFrame();
    // The corner image keeps to the upper right corner, at the scaled size.
    const Rect r = UiSystem::ScreenRect(rt);
    EXPECT_NEAR(r.x + r.width, static_cast<float>(c.width), 0.01f);
    EXPECT_NEAR(r.y + r.height, static_cast<float>(c.height), 0.01f);
    EXPECT_NEAR(r.width, 100 * c.scale, 0.01f);
    EXPECT_NEAR(r.height, 50 * c.scale, 0.01f);
    // Measured in screen pixels from the lower left. This point is 10 reference pixels in from
    // both edges; the one tested last is 110 in from the right, which is 10 past the image's left
    // edge, and no other image lies there.
    const Vector2 inside{c.width - 10 * c.scale, c.height - 10 * c.scale};
    ASSERT_NE(UiSystem::Get().Raycast(inside), nullptr);
    EXPECT_EQ(UiSystem::Get().Raycast(inside)->name(), "Corner");
    EXPECT_EQ(UiSystem::Get().Raycast({c.width - 110 * c.scale, c.height - 10 * c.scale}), nullptr);
  }
  // The screen size is shared state, so it goes back to the size the other tests place their
  // points for.
  Screen::Set(1280, 720);
}

class DragTest : public UiFixture {
 protected:
  DragTest() {
    GameObject& canvas = MakeCanvas("Canvas", 0);
    MakeImage("Background", canvas, {0, 0}, {1280, 720});
    GameObject& cellA = MakeImage("CellA", canvas, {-200, 0}, {100, 100});
    cellA.AddComponent<DropCell>().log = &log;
    GameObject& cellB = MakeImage("CellB", canvas, {200, 0}, {100, 100});
    cellB.AddComponent<DropCell>().log = &log;
    // Item is a child of CellA at offset 0, so it is found at -200 and covers its cell's middle.
    GameObject& item = MakeImage("Item", cellA, {0, 0}, {80, 80});
    item.AddComponent<Recorder>().log = &log;
    engine().RunFrame();
  }

  // Presses at one point, moves in equal steps and releases, with a frame for each stage. From
  // -200 to 200 in 4 moves the pointer stops at -100, 0, 100 and 200. The number of moves must be
  // at least 1 for the pointer to reach the end point.
  void DragTo(Vector2 from, Vector2 to, int moves) {
    Input::QueuePointerMove(from);
    Input::QueuePointerButton(0, true);
    engine().RunFrame();
    for (int i = 1; i <= moves; ++i) {
      Input::QueuePointerMove(
          {from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves});
      engine().RunFrame();
    }
    Input::QueuePointerButton(0, false);
    engine().RunFrame();
  }

  EventLog log;
};

TEST_F(DragTest, DragFromOneCellToAnotherDeliversEventsInOrder) {
  DragTo(At({-200, 0}), At({200, 0}), 4);
  // The first move past the threshold gives both BeginDrag and a Drag, so 4 moves make 4 Drag
  // entries. The drop comes before EndDrag, so a drop handler runs while the drag is still open.
  EXPECT_EQ(log, (EventLog{"Item:Down", "Item:BeginDrag", "Item:Drag", "Item:Drag", "Item:Drag",
                           "Item:Drag", "Item:Up", "CellB:Drop from Item", "Item:EndDrag"}));
}

TEST_F(DragTest, DragReleasedOverNothingEndsWithoutDropOrClick) {
  // The pointer ends over Background, which has no drop handler, and well above both cells.
  DragTo(At({-200, 0}), At({0, 300}), 3);
  EXPECT_EQ(log, (EventLog{"Item:Down", "Item:BeginDrag", "Item:Drag", "Item:Drag", "Item:Drag",
                           "Item:Up", "Item:EndDrag"}));
}

TEST_F(DragTest, MovesUnderTheThresholdAreAClickNotADrag) {
  // The moves are 2.5 each and 5 in total, so the distance from the press never becomes a drag.
  DragTo(At({-200, 0}), At({-195, 0}), 2);
  EXPECT_EQ(log, (EventLog{"Item:Down", "Item:Up", "Item:Click"}));
}

TEST_F(DragTest, SecondClickCountsAsDoubleOnlyWithinTheTimeout) {
  struct Case {
    double gap;
    int count;
  } cases[] = {{0.1, 2}, {0.25, 2}, {0.5, 1}};
  auto* rec = GameObject::FindComponent<Recorder>("Item");
  ASSERT_NE(rec, nullptr);
  for (const auto& c : cases) {
    Click(At({-200, 0}));
    engine().Advance(c.gap);
    Click(At({-200, 0}));
    EXPECT_EQ(rec->lastClickCount, c.count) << "gap " << c.gap;
    // The wait exceeds the longest gap that still counted as a double click, so the count starts
    // again at 1.
    engine().Advance(1.0);  // let the next case start fresh
  }
  // A press on another object between the two does not count.
  Click(At({-200, 0}));
  // CellB handles drops but no clicks, yet pressing it still breaks the sequence on Item.
  Click(At({200, 0}));
  Click(At({-200, 0}));
  EXPECT_EQ(rec->lastClickCount, 1);
}

TEST_F(DragTest, TouchDrivesTheSamePointer) {
  Input::QueueTouch(7, Touch::Phase::Began, At({-200, 0}));
  engine().RunFrame();
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Input::QueueTouch(7, Touch::Phase::Ended, At({-200, 0}));
  engine().RunFrame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(log, (EventLog{"Item:Down", "Item:Up", "Item:Click"}));
  // One more frame is needed before the ended touch is gone from the count.
  engine().RunFrame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButton(0));
}

}  // namespace
}  // namespace engine::ui::test
