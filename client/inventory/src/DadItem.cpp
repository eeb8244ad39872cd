/*
 * Lets the player drag an item view: a floating copy follows the pointer while the view stays in
 * its cell, and subscribers hear when a drag starts and ends. OnBeginDrag records the view, its
 * cell and the icon in static fields, which DadCell reads during a drop, so one drag can run at a
 * time. ResetConditions ends the drag and clears those fields, whether the pointer was released or
 * the view was disabled. A release away from any cell is passed up as an EmptyDrop event.
 */
#include "client/inventory/DadItem.h"

#include <algorithm>
#include <utility>

#include "client/inventory/DadCell.h"
#include "client/inventory/DadEventDescriptor.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Registry.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

namespace velmora {

bool DadItem::dragDisabled = false;
engine::Ref<DadItem> DadItem::draggedItem;
engine::Ref<engine::GameObject> DadItem::icon;
engine::Ref<DadCell> DadItem::sourceCell;
engine::Ref<engine::GameObject> DadItem::canvas;

namespace {

struct Subscriber {
  int id;
  DadItem::DragCallback fn;
};
std::vector<Subscriber>& StartSubscribers() {
  static std::vector<Subscriber> list;
  return list;
}
std::vector<Subscriber>& EndSubscribers() {
  static std::vector<Subscriber> list;
  return list;
}
// One counter serves both lists, so an id is unique across them and Unsubscribe needs no hint
// about which list to search.
int nextSubscriber = 1;

// Copied first: a callback may subscribe or unsubscribe.
void Raise(const std::vector<Subscriber>& list, DadItem& view) {
  // A subscriber removed by an earlier callback is still called in this round, so callbacks must
  // check that their own target is alive.
  const std::vector<Subscriber> copy = list;
  const engine::Ref<DadItem> alive(view);
  for (const auto& s : copy)
    if (alive && s.fn) s.fn(view);
}

}  // namespace

int DadItem::SubscribeDragStart(DragCallback fn) {
  StartSubscribers().push_back({nextSubscriber, std::move(fn)});
  return nextSubscriber++;
}

int DadItem::SubscribeDragEnd(DragCallback fn) {
  EndSubscribers().push_back({nextSubscriber, std::move(fn)});
  return nextSubscriber++;
}

// An id found in neither list is ignored, so unsubscribing twice does no harm.
void DadItem::Unsubscribe(int id) {
  for (auto* list : {&StartSubscribers(), &EndSubscribers()})
    std::erase_if(*list, [id](const Subscriber& s) { return s.id == id; });
}

void DadItem::OnItemDragStartEvent(DadItem& view) {
  Raise(StartSubscribers(), view);
}

void DadItem::OnItemDragEndEvent(DadItem& view) {
  Raise(EndSubscribers(), view);
}

// The first view to wake creates the canvas for all of them; it is created again if the handle has
// gone null.
void DadItem::Awake() {
  if (canvas) return;
  engine::GameObject& c = engine::GameObject::Create(canvasName);
  c.AddComponent<engine::RectTransform>();
  c.AddComponent<engine::ui::Canvas>().sortingOrder = canvasSortOrder;
  canvas = c;
}

void DadItem::OnDisable() {
  // A view disabled in mid-drag would otherwise leave its icon on screen and the other views deaf
  // to the pointer.
  if (draggedItem.get() == this) ResetConditions();
}

void DadItem::OnBeginDrag(engine::ui::PointerEventData& e) {
  if (dragDisabled) return;
  // Both fields are set before the start event is raised, so subscribers can read them.
  sourceCell = GetCell();
  draggedItem = this;
  if (!canvas) Awake();
  if (canvas) {
    engine::GameObject& floating = engine::GameObject::Create("Icon", &canvas->transform());
    auto& rect = floating.AddComponent<engine::RectTransform>();
    rect.SetPivot({0.5f, 0.5f});
    rect.SetAnchorMin({0.5f, 0.5f});
    rect.SetAnchorMax({0.5f, 0.5f});
    // With both anchors at the same point, the size delta is the actual size, so the copy matches
    // the original.
    if (auto* own = dynamic_cast<engine::RectTransform*>(&transform()))
      rect.SetSizeDelta(own->rect().size());
    // A soft glow under the floating copy shows what is being carried.
    engine::GameObject& ghost = engine::GameObject::Create("Ghost", &floating.transform());
    auto& ghostRect = ghost.AddComponent<engine::RectTransform>();
    // A view 100 units wide gets a glow of 160.
    ghostRect.SetSizeDelta({rect.sizeDelta().x * 1.6f, rect.sizeDelta().y * 1.6f});
    auto& glow = ghost.AddComponent<engine::ui::Image>();
    glow.sprite = engine::gfx::Sprite::Load("ui/drag_ghost");
    glow.raycastTarget = false;
    ghost.transform().SetAsFirstSibling();
    auto& picture = floating.AddComponent<engine::ui::Image>();
    // The icon sits under the pointer and would otherwise take the hits meant for the cells.
    picture.raycastTarget = false;
    if (auto* mine = GetComponent<engine::ui::Image>()) {
      picture.sprite = mine->sprite;
      picture.color = mine->color;
    }
    icon = floating;
    MoveIcon(e.position);
  }
  MakeRaycast(false);
  OnItemDragStartEvent(*this);
}

void DadItem::OnDrag(engine::ui::PointerEventData& e) {
  // A view whose drag was refused by dragDisabled never became draggedItem, so it moves nothing.
  if (draggedItem.get() == this) MoveIcon(e.position);
}

void DadItem::OnEndDrag(engine::ui::PointerEventData& e) {
  const engine::Ref<DadItem> self(this);
  // Resetting first turns raycasts back on and clears the drag; a subscriber may destroy this view
  // meanwhile, hence the handle.
  ResetConditions();
  if (!self) return;
  std::vector<engine::ui::RaycastResult> hits;
  engine::ui::UiSystem::Get().RaycastAll(e.position, hits);
  const bool overCell = std::any_of(hits.begin(), hits.end(), [](const auto& hit) {
    return hit.gameObject && hit.gameObject->template GetComponent<DadCell>() != nullptr;
  });
  if (overCell) return;
  DadEventDescriptor desc;
  desc.triggerType = TriggerType::EmptyDrop;
  desc.sourceCell = GetCell();
  gameObject().SendMessageUpwards("OnDadGroupEvent", &desc);
}

// The end event is raised before the static fields are cleared, so subscribers can still see what
// was dragged and from where.
void DadItem::ResetConditions() {
  if (icon) engine::Object::Destroy(icon.get());
  const engine::Ref<DadItem> self(this);
  OnItemDragEndEvent(*this);
  if (self) MakeRaycast(true);
  draggedItem = nullptr;
  icon = nullptr;
  sourceCell = nullptr;
}

void DadItem::MakeRaycast(bool on) {
  if (auto* picture = GetComponent<engine::ui::Image>()) picture->raycastTarget = on;
}

// Looked up through the parents each time, so the answer changes as soon as the view is
// reparented.
DadCell* DadItem::GetCell() const {
  return gameObject().GetComponentInAncestors<DadCell>();
}

void DadItem::MoveIcon(engine::Vector2 screenPosition) {
  if (!icon || !canvas) return;
  auto* rect = dynamic_cast<engine::RectTransform*>(&icon->transform());
  auto* canvasRect = dynamic_cast<engine::RectTransform*>(&canvas->transform());
  auto* c = canvas->GetComponent<engine::ui::Canvas>();
  if (!rect || !canvasRect || !c) return;
  const engine::Rect screen = engine::ui::UiSystem::ScreenRect(*canvasRect);
  const float scale = c->scaleFactor() > 0 ? c->scaleFactor() : 1.0f;
  // Converts a screen point to an offset from the canvas centre in canvas units. On a canvas 800
  // wide starting at 0 with scale 2, a pointer at 600 gives (600 - 400) / 2 = 100.
  rect->SetAnchoredPosition({(screenPosition.x - (screen.x + screen.width / 2)) / scale,
                             (screenPosition.y - (screen.y + screen.height / 2)) / scale});
}

void DadItem::Reflect(engine::TypeBuilder& t) {
  t.Method("ResetConditions", &DadItem::ResetConditions);
  t.Method("MakeRaycast", &DadItem::MakeRaycast);
}

}  // namespace velmora
