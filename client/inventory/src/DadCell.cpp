/*
 * Moves item views between bag, worn, vendor and trash cells, checks the hero's requirements on
 * the way and reports the result to the server. A drop enters through SwapItems, which calls Swap
 * for the checks; UpdateSwap then places the views through PlaceItem, and ReportPlaced updates the
 * cached record and starts the request. A view finds its record by its object name, which holds
 * the record's id, so renaming a view breaks the link. The cells share static state: the worn
 * grid, the scene name and the item remembered between two double-click moves. Message handlers
 * may destroy cells or views midway, so engine::Ref handles are tested again after such calls.
 */
#include "client/inventory/DadCell.h"

#include <charconv>
#include <set>
#include <utility>

#include "client/core/SysMsg.h"
#include "client/core/SystemMessage.h"
#include "client/inventory/ClickItem.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/DeleteConfirmation.h"
#include "client/inventory/InventoryController.h"
#include "client/inventory/PriceItem.h"
#include "client/inventory/QuickCell.h"
#include "client/inventory/SortItem.h"
#include "client/inventory/StackItem.h"
#include "client/net/APIManager.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "protocol/Enums.h"
#include "protocol/Json.h"

namespace velmora {

// Set by Awake. While it is empty InInventoryScreen is false, and ReportPlaced and ReportMerge
// then send nothing.
std::string DadCell::scenName;
// Cached worn grid; when the handle reads as null, EquipCell and Dependents search for it again.
engine::Ref<engine::GameObject> DadCell::EquipmentsCells;
engine::Ref<DadItem> DadCell::previousCellItem;
// The item a double click has just taken off. The hero's held stats still contain its bonuses, so
// the following put-on has to subtract them; Swap clears this once it has been used.
Ptr<Item> DadCell::previousItemForDobleClickSwap;
std::vector<engine::Ref<DadCell>> DadCell::dadCells;

namespace {

using CellList = std::vector<engine::Ref<DadCell>>;

bool IsTwoHand(const Ptr<Item>& item) {
  return item && item->itemType == ItemType::TWO_HAND;
}

// A null never matches, not even another null, so two empty hands do not count as holding the same
// item.
bool SameId(const Ptr<Item>& a, const Ptr<Item>& b) {
  return a && b && a->id == b->id;
}

// The equipment grid: the third child of "Equipments".
engine::GameObject* FindEquipmentGrid() {
  engine::GameObject* equipments = engine::GameObject::Find("Equipments", true);
  if (!equipments || equipments->transform().childCount() < 3) return nullptr;
  engine::Transform* grid = equipments->transform().GetChild(2);
  return grid ? &grid->gameObject() : nullptr;
}

// The bag grid: the first child of "ViewportInventory".
engine::GameObject* FindInventoryGrid() {
  engine::GameObject* viewport = engine::GameObject::Find("ViewportInventory", true);
  if (!viewport || viewport->transform().childCount() < 1) return nullptr;
  engine::Transform* grid = viewport->transform().GetChild(0);
  return grid ? &grid->gameObject() : nullptr;
}

// The whole text must be a number that fits an int: "12" gives 12, while "12a", an empty name or
// an overflowing value gives nullopt. Cell names and view names both go through here, so
// non-numeric names such as "LeftHandCell" simply have no index.
std::optional<int> ParseIndex(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The cached record of a view: the entry of the inventory list whose id is the view's name.
Ptr<Item> InventoryRecord(const engine::GameObject& view) {
  const auto& list = state::InventoryController::inventory;
  if (!list || list->empty()) return nullptr;
  const auto id = ParseIndex(view.name());
  if (!id) return nullptr;
  for (const auto& item : *list)
    if (item && item->id == *id) return item;
  return nullptr;
}

// A substring match, so any scene whose name contains "Inventory" qualifies.
bool InInventoryScreen() {
  return DadCell::scenName.find("Inventory") != std::string::npos;
}

}  // namespace

// ------------------------------------------------------------------------------ kinds of cells

bool DadCell::IsInventoryCell() const {
  return CompareTag("InventoryCell");
}
bool DadCell::IsEquipCell() const {
  return CompareTag("EquipCell");
}
bool DadCell::IsVendorCell() const {
  return CompareTag("VendorCell");
}
bool DadCell::IsTrashCell() const {
  return name() == "TrashCell";
}
// A cell keeps one child of its own beside the item view, so one child means free and two mean
// occupied. In the middle of an exchange a cell can briefly have three children, and then neither
// test holds.
bool DadCell::IsFree() const {
  return transform().childCount() == 1;
}
bool DadCell::IsOccupied() const {
  return transform().childCount() == 2;
}

// ------------------------------------------------------------------------- lifecycle and drag

void DadCell::Awake() {
  scenName = engine::SceneManager::GetActiveScene().name();
  if (InInventoryScreen()) EquipmentsCells = FindEquipmentGrid();
}

void DadCell::OnEnable() {
  // The callback holds a Ref, not a bare pointer, because the event is raised over a copy of the
  // subscriber list and can still reach a cell that has gone in the meantime.
  dragStartId_ = DadItem::SubscribeDragStart([self = engine::Ref<DadCell>(this)](DadItem& view) {
    if (self) self->OnAnyItemDragStart(view);
  });
  dragEndId_ = DadItem::SubscribeDragEnd([self = engine::Ref<DadCell>(this)](DadItem& view) {
    if (self) self->OnAnyItemDragEnd(view);
  });
  // The children are searched on the first enable only, unless GetDadItem has already done it;
  // later enables keep the view that the moves maintain.
  if (!awaked) {
    UpdateMyItem();
    awaked = true;
  }
  UpdateBackgroundState();
}

// Stopping the coroutines also stops server requests and drag-end notices that this cell started
// and that are still running.
void DadCell::OnDisable() {
  DadItem::Unsubscribe(dragStartId_);
  DadItem::Unsubscribe(dragEndId_);
  StopAllCoroutines();
}

// While something is dragged the views stop catching the pointer, so that the cell beneath them
// receives the drop.
void DadCell::OnAnyItemDragStart(DadItem&) {
  if (DadItem* mine = GetDadItem()) mine->MakeRaycast(false);
}

void DadCell::OnAnyItemDragEnd(DadItem&) {
  if (DadItem* mine = GetDadItem()) mine->MakeRaycast(true);
  UpdateBackgroundState();
}

// The descriptor travels by pointer, so a handler further up can change it, and the sender sees
// the change when the call returns.
void DadCell::SendGroup(DadCell* from, TriggerType type, DadEventDescriptor& desc) {
  if (!from) return;
  desc.triggerType = type;
  from->gameObject().SendMessageUpwards("OnDadGroupEvent", &desc);
}

// Asks the groups and then the two cells for permission, swaps if both permissions still stand,
// and refreshes both ends whatever the answer was. With no floating icon there is no drag to
// finish, and a drop on the source cell itself only refreshes it.
void DadCell::OnDrop(engine::ui::PointerEventData&) {
  if (!DadItem::icon) return;
  DadCell* source = DadItem::sourceCell.get();
  if (source && source != this) {
    DadEventDescriptor desc;
    desc.sourceCell = source;
    desc.destinationCell = this;
    SendGroup(source, TriggerType::DragGroupRequest, desc);
    SendGroup(this, TriggerType::DropGroupRequest, desc);
    if (desc.sourceCell) {
      desc.triggerType = TriggerType::DragCellRequest;
      desc.sourceCell->gameObject().SendMessage("OnDadCellEvent", &desc);
    }
    desc.triggerType = TriggerType::DropCellRequest;
    gameObject().SendMessage("OnDadCellEvent", &desc);
    // The coroutine takes its own copy of the descriptor, since it outlives this call.
    StartCoroutine(EndNotifier(desc));
    if (desc.cellPermission && desc.groupPermission && desc.sourceCell)
      SwapItems(desc.sourceCell.get(), this);
  }
  // The swap may have destroyed the source. The static handle shows whether it is still alive,
  // which the bare pointer cannot.
  if (source && DadItem::sourceCell) {
    source->UpdateMyItem();
    source->UpdateBackgroundState();
  }
  UpdateMyItem();
  UpdateBackgroundState();
}

// Waits until the drag has been reset before telling both groups that it ended, so their handlers
// see the views in their final cells.
engine::Routine DadCell::EndNotifier(DadEventDescriptor desc) {
  ClickItem::isDoubleClick = false;
  while (DadItem::draggedItem) co_await engine::WaitForEndOfFrame{};
  SendGroup(desc.sourceCell.get(), TriggerType::DragEnd, desc);
  SendGroup(desc.destinationCell.get(), TriggerType::DropEnd, desc);
}

// ------------------------------------------------------------------------------- the held view

DadItem* DadCell::GetDadItem() {
  // Covers a call that arrives before OnEnable. Once awaked is set, a null view means an empty
  // cell and no new search is made.
  if (!myDadItem && !awaked) {
    UpdateMyItem();
    awaked = true;
  }
  return myDadItem.get();
}

Ptr<Item> DadCell::GetItem() {
  DadItem* view = GetDadItem();
  return view ? view->item : nullptr;
}

void DadCell::UpdateMyItem() {
  // Views already marked for destruction are passed over; otherwise a cell emptied in this frame
  // would still seem to hold its old item.
  myDadItem = nullptr;
  for (engine::GameObject* child : gameObject().childObjects())
    if (!child->isDestroying())
      if (auto* view = child->GetComponentInChildren<DadItem>(true)) {
        myDadItem = view;
        return;
      }
}

void DadCell::SetItem(Ptr<Item> record) {
  if (DadItem* view = GetDadItem()) view->item = std::move(record);
}

void DadCell::UpdateBackgroundState() {
  if (auto* picture = GetComponent<engine::ui::Image>())
    picture->color = GetDadItem() ? full : empty;
}

// Replaces whatever the cell holds: the old view is destroyed before the new one is attached. The
// group is told afterwards, even if PlaceItem turned the view away.
void DadCell::AddItem(DadItem* view) {
  PlaceItem(this, view, true);
  DadEventDescriptor desc;
  desc.sourceCell = this;
  desc.destinationCell = this;
  SendGroup(this, TriggerType::ItemAdded, desc);
}

void DadCell::AddItem(engine::GameObject* cellObject, DadItem* view) {
  if (!cellObject) return;
  if (auto* cell = cellObject->GetComponent<DadCell>()) cell->AddItem(view);
}

// The group hears of the removal while the view still exists, so handlers can read it; the handle
// is then taken afresh.
void DadCell::RemoveItem() {
  if (DadItem* view = GetDadItem()) {
    DadEventDescriptor desc;
    desc.sourceCell = this;
    desc.destinationCell = this;
    SendGroup(this, TriggerType::ItemWillBeDestroyed, desc);
    // Detached at once so the cell counts as free before the end of the frame.
    if (engine::Ref<DadItem> held(view); held) {
      held->transform().SetParent(nullptr, false);
      engine::Object::Destroy(&held->gameObject());
    }
  }
  myDadItem = nullptr;
  UpdateBackgroundState();
}

// ------------------------------------------------------------------------------------ messages

void DadCell::ShowSystemMsg(const std::string& text) {
  engine::GameObject* controller = engine::GameObject::Find("InventoryController", true);
  auto* inventory = controller ? controller->GetComponent<InventoryController>() : nullptr;
  if (inventory && inventory->SystemMsgWindow) {
    inventory->SystemMsgWindow->gameObject().SetActive(true);
    inventory->SystemMsgWindow->ShowMessage(text);
  } else {
    engine::log::Info("Inventory: {}", text);
  }
}

// -------------------------------------------------------------------------- requirement checks

DadCell::Stats DadCell::Bonus(const Ptr<Item>& item) {
  if (!item) return {};
  return {item->strength, item->agility,  item->intuition,
          item->wisdom,   item->vitality, item->intelligence};
}

// Tests the hero's stats after a supposed change. With Strength 20, a delta of -5 and a
// requirement of 16, 15 is too little and the result is false. The level is compared without any
// delta, a stat the hero lacks is not tested, and with no hero loaded everything fits.
bool DadCell::Fits(const Item& x, const Stats& delta) {
  const Ptr<VelmoraCharacter>& hero = state::MainController::character;
  if (!hero) return true;
  if (hero->lvl < x.lvl) return false;
  const std::array<std::optional<std::int32_t>, 6> h = {hero->Strength,  hero->Agility,
                                                        hero->Intuition, hero->Wisdom,
                                                        hero->Vitality,  hero->Intelligence};
  const Stats r = {x.req_strength, x.req_agility,  x.req_intuition,
                   x.req_wisdom,   x.req_vitality, x.req_intelligence};
  for (std::size_t s = 0; s < 6; ++s)
    if (h[s] && *h[s] + delta[s] < r[s]) return false;
  return true;
}

namespace {
using Stats = std::array<int, 6>;
// Works on a copy of a, so calls can be nested; a sign of -1 subtracts b.
Stats Plus(Stats a, const Stats& b, int sign = 1) {
  for (std::size_t s = 0; s < 6; ++s) a[s] += sign * b[s];
  return a;
}
}  // namespace

// Unlike the checks below it shows the refusal message itself, so calling it is visible to the
// player.
bool DadCell::CheckReqItem(const Ptr<Item>& x) {
  if (!x) return false;
  if (Fits(*x, {})) return true;
  ShowSystemMsg(SysMsg::NOT_REQ_ITEM);
  return false;
}

// Can x be worn once w is gone? Only w's bonuses are subtracted. A missing item, or the same item
// on both sides, passes.
bool DadCell::CheckReqItemOnReqForEquipnet(const Ptr<Item>& x, const Ptr<Item>& w) {
  if (!x || !w || x->id == w->id) return true;
  return Fits(*x, Plus({}, Bonus(w), -1));
}

// As above with both hands emptied. If w1 and w2 share an id, one two-handed item fills both slots
// and the check passes without looking at stats.
bool DadCell::CheckReqItemOnReqForEquipnetTwoHand(const Ptr<Item>& x, const Ptr<Item>& w1,
                                                  const Ptr<Item>& w2) {
  if (!x || !w1 || SameId(x, w1) || SameId(x, w2) || SameId(w1, w2)) return true;
  return Fits(*x, Plus(Plus({}, Bonus(w1), -1), Bonus(w2), -1));
}

// Can x, already worn, stay on without w? Its own bonuses are subtracted too, so an item cannot
// hold itself up. Strength 20 with w giving 4 and x giving 3 leaves 13, which fails a requirement
// of 14.
bool DadCell::CheckReqItemOnReqForUnEquipnet(const Ptr<Item>& x, const Ptr<Item>& w) {
  if (!x || !w || x->id == w->id) return true;
  return Fits(*x, Plus(Plus({}, Bonus(w), -1), Bonus(x), -1));
}

// The same question when n takes the place of w. In the example above an n that gives 2 raises 13
// to 15, and x may stay.
bool DadCell::CheckReqItemOnReqSwap(const Ptr<Item>& x, const Ptr<Item>& w, const Ptr<Item>& n) {
  if (!x || !w || SameId(x, w) || SameId(w, n)) return true;
  return Fits(*x, Plus(Plus(Plus({}, Bonus(w), -1), Bonus(n)), Bonus(x), -1));
}

// For a two-handed t that displaces w1 and w2: both bonuses go, t's is added and x's own is left
// out.
bool DadCell::CheckReqItemOnReqForEquipnetTwoHandSwap(const Ptr<Item>& x, const Ptr<Item>& t,
                                                      const Ptr<Item>& w1, const Ptr<Item>& w2) {
  if (!x || !w1 || SameId(x, w1) || SameId(w1, w2) || SameId(w1, t) || SameId(w2, t)) return true;
  Stats d = Plus(Plus({}, Bonus(w1), -1), Bonus(w2), -1);
  return Fits(*x, Plus(Plus(d, Bonus(t)), Bonus(x), -1));
}

// ----------------------------------------------------------------------- dependent-item lists

DadCell* DadCell::EquipCell(int index) {
  if (!EquipmentsCells) EquipmentsCells = FindEquipmentGrid();
  if (!EquipmentsCells || index < 0 || index >= EquipmentsCells->transform().childCount())
    return nullptr;
  engine::Transform* child = EquipmentsCells->transform().GetChild(index);
  return child ? child->gameObject().GetComponent<DadCell>() : nullptr;
}

// A worn two-handed item appears as two views with one name, one in each hand; two different
// two-handed items do not count.
bool DadCell::TwoHandWorn() {
  DadCell* right = EquipCell(kRightHand);
  DadCell* left = EquipCell(kLeftHand);
  if (!right || !left || !right->IsOccupied() || !left->IsOccupied()) return false;
  DadItem* r = right->GetDadItem();
  DadItem* l = left->GetDadItem();
  return r && l && r->name() == l->name() && IsTwoHand(r->item) && IsTwoHand(l->item);
}

// Collects the worn cells whose item the given test rejects. An empty result means nothing depends
// on the change, and also when the grid cannot be found.
template <class Check>
std::vector<engine::Ref<DadCell>> DadCell::Dependents(const Check& fails) {
  CellList out;
  if (!EquipmentsCells) EquipmentsCells = FindEquipmentGrid();
  if (!EquipmentsCells) return out;
  // A two-handed item sits in two cells but needs one bag cell, so it is listed by id once.
  std::set<std::int32_t> listed;
  const int n = EquipmentsCells->transform().childCount();
  for (int i = 0; i < n; ++i) {
    DadCell* cell = EquipCell(i);
    if (!cell || !cell->IsOccupied()) continue;
    const Ptr<Item> x = cell->GetItem();
    if (!x || listed.contains(x->id) || !fails(x)) continue;
    listed.insert(x->id);
    out.emplace_back(cell);
  }
  return out;
}

// The item w itself is not listed, because the check passes when both ids are equal.
std::vector<engine::Ref<DadCell>> DadCell::CheckAllItemReq(const Ptr<Item>& w) {
  return Dependents([&](const Ptr<Item>& x) { return !CheckReqItemOnReqForUnEquipnet(x, w); });
}

std::vector<engine::Ref<DadCell>> DadCell::CheckAllItemReqSwap(const Ptr<Item>& w,
                                                               const Ptr<Item>& n) {
  return Dependents([&](const Ptr<Item>& x) { return !CheckReqItemOnReqSwap(x, w, n); });
}

std::vector<engine::Ref<DadCell>> DadCell::CheckAllItemReqIfEqupTwoHand(const Ptr<Item>& t,
                                                                        const Ptr<Item>& w1,
                                                                        const Ptr<Item>& w2) {
  return Dependents(
      [&](const Ptr<Item>& x) { return !CheckReqItemOnReqForEquipnetTwoHandSwap(x, t, w1, w2); });
}

// Takes the listed items off one by one. The argument must not be the static dadCells list, since
// SwapItems clears that during the loop.
void DadCell::UnEqipAllItemReq(const std::vector<engine::Ref<DadCell>>& cells, int reservedCell) {
  for (const auto& cell : cells) {
    if (!cell) continue;
    DadCell* free = GetFreeCellInInventory(reservedCell);
    if (!free) break;  // items already moved stay moved, the rest stay worn
    // The worn cell goes first and the empty bag cell second. That leaves the second item null, so
    // Swap skips its dependency checks and goes straight to placing.
    SwapItems(cell.get(), free);
    if (cell) cell->UpdateBackgroundState();
  }
  dadCells.clear();
}

// Returns the first free bag cell in child order, or null if there is none. The reserved index
// names a cell that is about to be filled; -1 reserves nothing among cells numbered from zero.
DadCell* DadCell::GetFreeCellInInventory(int reservedCell) {
  if (engine::GameObject* grid = FindInventoryGrid())
    for (engine::GameObject* child : grid->childObjects()) {
      auto* cell = child->GetComponent<DadCell>();
      if (!cell || !cell->IsFree()) continue;
      if (ParseIndex(child->name()) == std::optional<int>(reservedCell)) continue;
      return cell;
    }
  engine::log::Error("Inventory full: no free bag cell for the item taken off.");
  return nullptr;
}

// Returns true, with a message shown, when the bag cannot take all the listed items. With isSwap
// one free cell is held back: 3 free cells and 3 items are enough normally, but not in a swap.
bool DadCell::ChekInventoryFull(const std::vector<engine::Ref<DadCell>>& cells, bool isSwap) {
  int free = 0;
  if (engine::GameObject* grid = FindInventoryGrid())
    for (engine::GameObject* child : grid->childObjects())
      if (auto* cell = child->GetComponent<DadCell>(); cell && cell->IsFree()) ++free;
  const int needed = static_cast<int>(cells.size());
  if ((isSwap ? free - 1 : free) >= needed) return false;
  ShowSystemMsg(SysMsg::FULL_INVENTORY);
  return true;
}

// ------------------------------------------------------------------------------------- moves

bool DadCell::IsDoubleClick() {
  return ClickItem::isDoubleClick;
}

void DadCell::ClearDoubleClick() {
  ClickItem::isDoubleClick = false;
}

void DadCell::SwapItems(engine::GameObject* firstCell, engine::GameObject* secondCell) {
  SwapItems(firstCell ? firstCell->GetComponent<DadCell>() : nullptr,
            secondCell ? secondCell->GetComponent<DadCell>() : nullptr);
}

// The entry to a move: clears the previous dependent list and hides the item info panel before
// Swap runs, even if the move is then refused.
void DadCell::SwapItems(DadCell* firstDadCell, DadCell* secondDadCell) {
  if (!firstDadCell || !secondDadCell) return;
  dadCells.clear();
  if (engine::GameObject* controller = engine::GameObject::Find("InventoryController", true))
    if (auto* inventory = controller->GetComponent<InventoryController>();
        inventory && inventory->iteminfo)
      inventory->iteminfo->SetActive(false);
  Swap(*firstDadCell, *secondDadCell);
}

// f is the item in t and s the item in o. Phases 2 and 3 move s from o into an empty t. OnDrop
// passes its source as t, so a drag into an empty cell has s null; it passes those phases by and
// meets the requirement check in PlaceItem.
void DadCell::Swap(DadCell& t, DadCell& o) {
  DadItem* fView = t.GetDadItem();
  DadItem* sView = o.GetDadItem();
  const Ptr<Item> f = fView ? fView->item : nullptr;
  const Ptr<Item> s = sView ? sView->item : nullptr;
  DadCell* right = EquipCell(kRightHand);
  DadCell* left = EquipCell(kLeftHand);
  // Taken before anything moves. The nested moves below can empty a hand, but these flags and r
  // and l keep describing the starting state.
  const bool rightOccupied = right && right->IsOccupied();
  const bool leftOccupied = left && left->IsOccupied();
  const Ptr<Item> r = rightOccupied ? right->GetItem() : nullptr;
  const Ptr<Item> l = leftOccupied ? left->GetItem() : nullptr;
  Ptr<Item>& p = previousItemForDobleClickSwap;
  const auto refuse = [](const char* text) {
    ShowSystemMsg(text);
  };

  // Phase 1: by the kinds of the two cells.
  if (o.IsVendorCell()) {
    // The request is only started here; the swap continues without waiting for an answer.
    if (s)
      if (auto* api = APIManager::Find()) o.StartCoroutine(api->BuySellItem(Encode(*s), true));
  } else if (o.IsEquipCell()) {
    // f would replace s in the worn slot, so s's bonuses are left out when f is tested.
    if (f && !CheckReqItemOnReqForEquipnet(f, s)) return refuse(SysMsg::NOT_REQ_ITEM);
  } else if (o.IsInventoryCell() && !t.IsInventoryCell()) {
    if (f && !CheckReqItemOnReqForEquipnet(s, f)) return refuse(SysMsg::NOT_REQ_ITEM);
    // A two-handed item displaces both hands, so it is tested against the two together and then
    // each alone. The message depends on the cause: REQ_DEPEND_ON if other worn items need what
    // would be lost, otherwise NOT_REQ_ITEM.
    if (IsTwoHand(s)) {
      if (rightOccupied && leftOccupied && !CheckReqItemOnReqForEquipnetTwoHand(s, r, l))
        return refuse(CheckAllItemReqIfEqupTwoHand(s, r, l).empty() ? SysMsg::NOT_REQ_ITEM
                                                                    : SysMsg::REQ_DEPEND_ON);
      if (rightOccupied && !CheckReqItemOnReqForEquipnet(s, r))
        return refuse(SysMsg::REQ_DEPEND_ON);
      if (leftOccupied && !CheckReqItemOnReqForEquipnet(s, l)) return refuse(SysMsg::NOT_REQ_ITEM);
      // An item taken off by the preceding double click still counts in the held stats, so it is
      // subtracted along with the hand that is still filled.
      if (p && ((rightOccupied && !CheckReqItemOnReqForEquipnetTwoHand(s, r, p)) ||
                (leftOccupied && !CheckReqItemOnReqForEquipnetTwoHand(s, l, p)))) {
        p = nullptr;
        return refuse(SysMsg::REQ_DEPEND_ON);
      }
    }
  }

  // Phase 2: taking an item off into an empty bag cell.
  if (!f && s && t.IsInventoryCell() && o.IsEquipCell()) {
    // Set for a take-off that is completed inside this phase; a double click leaves it false and
    // places the view in phase 4.
    bool tail = false;
    if (IsTwoHand(s)) {
      EquipmentsCells = FindEquipmentGrid();
      if (rightOccupied != leftOccupied) UnEqipAllItemReq(CheckAllItemReq(s), s->inventorycell);
      if (rightOccupied && leftOccupied) {
        if (IsDoubleClick()) {
          if (!CheckAllItemReq(s).empty()) return refuse(SysMsg::REQ_DEPEND_ON);
          // Remembered for the put-on that follows the double click.
          p = s;
        } else {
          if (ChekInventoryFull(CheckAllItemReq(s), false)) return;
          tail = true;
        }
      }
    } else if (IsDoubleClick()) {
      if (!CheckAllItemReq(s).empty()) return refuse(SysMsg::REQ_DEPEND_ON);
      p = s;
    } else {
      // Room is tested before dependencies, so with two dependents and one free cell the player is
      // told that the bag is full.
      if (ChekInventoryFull(CheckAllItemReq(s), false)) return;
      tail = true;
    }
    if (tail) {
      if (!CheckAllItemReq(s).empty()) return refuse(SysMsg::REQ_DEPEND_ON);
      const engine::Ref<DadItem> moved(sView);
      UpdateSwap(&t, &o, fView, sView);
      // If the move was reported, the cached record now holds the index of the bag cell just
      // filled, and that cell is the one to keep reserved.
      const Ptr<Item> record = moved ? InventoryRecord(moved->gameObject()) : nullptr;
      UnEqipAllItemReq(CheckAllItemReq(s), record ? record->inventorycell : s->inventorycell);
      return;
    }
  }

  // Phase 3: putting an item on into an empty worn slot.
  if (!f && s && t.IsEquipCell() && o.IsInventoryCell()) {
    // One filled hand means one item leaves, so other worn items are tested against that single
    // exchange; with both filled, two items leave.
    if (IsTwoHand(s)) {
      if (rightOccupied && !leftOccupied) {
        if (!CheckAllItemReqSwap(r, s).empty()) return refuse(SysMsg::REQ_DEPEND_ON);
      } else if (leftOccupied && !rightOccupied) {
        if (IsDoubleClick() && p) {
          const bool depends = !CheckAllItemReqIfEqupTwoHand(s, p, l).empty();
          // Cleared before the possible refusal, so a rejected move does not influence the next
          // one.
          p = nullptr;
          if (depends) return refuse(SysMsg::REQ_DEPEND_ON);
        }
        if (!CheckAllItemReqSwap(l, s).empty()) return refuse(SysMsg::REQ_DEPEND_ON);
      } else if (rightOccupied && leftOccupied) {
        if (IsDoubleClick()) {
          DadItem* rv = right->GetDadItem();
          DadItem* lv = left->GetDadItem();
          // Different names mean two separate items. Equal names mean one two-handed item shown
          // twice, which needs no test for two losses.
          if (rv && lv && rv->name() != lv->name() &&
              !CheckAllItemReqIfEqupTwoHand(s, r, l).empty())
            return refuse(SysMsg::REQ_DEPEND_ON);
          if (p) {
            // SwapItems empties this list on its next call, so it has to be read before another
            // move begins.
            dadCells = CheckAllItemReqSwap(p, s);
            ClearDoubleClick();
            p = nullptr;
          }
        } else {
          UnEqipAllItemReq(CheckAllItemReq(s), s->inventorycell);
        }
      }
    } else if (IsDoubleClick() || !CheckReqItem(s)) {
      if (!CheckReqItemOnReqForEquipnet(s, p)) {
        ClearDoubleClick();
        p = nullptr;
        return refuse(SysMsg::NOT_REQ_ITEM);
      }
      if (p && !CheckAllItemReq(p).empty()) return refuse(SysMsg::REQ_DEPEND_ON);
      ClearDoubleClick();
      p = nullptr;
    } else if (const Ptr<VelmoraCharacter>& hero = state::MainController::character; hero) {
      // The one local change of the held hero: the server's push replaces it shortly.
      const Stats b = Bonus(s);
      std::optional<std::int32_t>* stats[6] = {&hero->Strength,  &hero->Agility,
                                               &hero->Intuition, &hero->Wisdom,
                                               &hero->Vitality,  &hero->Intelligence};
      // With Strength 12, an item giving 3 makes it 15 at once, so later checks see the new value.
      // Stats that are not set stay unset.
      for (std::size_t i = 0; i < 6; ++i)
        if (*stats[i]) **stats[i] += b[i];
    }
  }

  // Phase 4: one side empty.
  if (!f || !s) return UpdateSwap(&t, &o, fView, sView);

  // Phase 5: an exchange of two items.
  const bool w2 = TwoHandWorn();
  if (t.IsEquipCell()) {
    // The item leaving a worn slot is f here and s in the other branch; the item going on is the
    // opposite one.
    if (ChekInventoryFull(CheckAllItemReq(f), w2)) return;
    if (!CheckAllItemReqSwap(f, s).empty()) return refuse(SysMsg::REQ_DEPEND_ON);
    if (w2 && !CheckAllItemReqIfEqupTwoHand(s, r, l).empty()) return refuse(SysMsg::REQ_DEPEND_ON);
  } else if (o.IsEquipCell()) {
    if (ChekInventoryFull(CheckAllItemReq(s), w2)) return;
    if (!CheckAllItemReqSwap(s, f).empty()) return refuse(SysMsg::REQ_DEPEND_ON);
    if (w2 && !CheckAllItemReqIfEqupTwoHand(f, r, l).empty()) return refuse(SysMsg::REQ_DEPEND_ON);
  }
  UpdateSwap(&t, &o, fView, sView);
}

// Fills the first cell before the second, so a worn slot passed second has already lost its item
// and PlaceItem applies the full requirement check to it. The first placement can destroy objects,
// which is why the second works from handles.
void DadCell::UpdateSwap(DadCell* first, DadCell* second, DadItem* firstView, DadItem* secondView) {
  const engine::Ref<DadCell> a(first), b(second);
  const engine::Ref<DadItem> fv(firstView);
  PlaceItem(first, secondView, false);
  PlaceItem(b.get(), fv.get(), false);
  for (const auto& cell : {a, b})
    if (cell) {
      cell->UpdateMyItem();
      cell->UpdateBackgroundState();
    }
}

// Copies a view and binds the copy to a record. Setting the name to the record's id is essential,
// because InventoryRecord and the two-hand tests identify views by name. Without a record the copy
// keeps the name and data it was cloned with.
DadItem* DadCell::initItem(const DadItem& templateView, const Ptr<Item>& record) {
  engine::GameObject& copy = engine::Instantiate(templateView.gameObject());
  auto* view = copy.GetComponent<DadItem>();
  if (!record || !view) return view;
  copy.SetName(std::to_string(record->id));
  view->item = record;
  if (auto* sort = copy.GetComponent<SortItem>())
    sort->itemType = std::string(EnumName(record->itemType));
  if (auto* click = copy.GetComponent<ClickItem>())
    if (auto* original = templateView.GetComponent<ClickItem>())
      click->iteminfo = original->iteminfo;
  if (auto* level = copy.GetComponent<ItemLevel>()) level->SetItemLevel(record->lvl);
  if (auto* price = copy.GetComponent<PriceItem>(); price && price->IsActivePrice())
    price->ShowPrice(false);
  return view;
}

// Attaches a view to a cell and reports it. The cached record is preferred over the view's own
// item, as it holds the current state. A null view only refreshes the background.
void DadCell::PlaceItem(DadCell* cell, DadItem* view, bool destroyOldItem) {
  if (!cell) return;
  previousCellItem = view;
  const engine::Ref<DadCell> alive(cell);
  const auto finish = [&alive] {
    if (alive) alive->UpdateBackgroundState();
  };
  if (!view) return finish();
  const Ptr<Item> cached = InventoryRecord(view->gameObject());
  const Ptr<Item> record = cached ? cached : view->item;
  const bool wasFree = cell->IsFree();
  // The last gate for a worn slot: a free one needs the requirements met, while an occupied one
  // belongs to an exchange that Swap has already checked.
  if (cell->IsEquipCell() && !(cell->IsOccupied() || (wasFree && CheckReqItem(record))))
    return finish();

  if (cell->VFX) {
    engine::GameObject& effect = engine::Instantiate(*cell->VFX, cell->transform().position(),
                                                     cell->transform().eulerAngles());
    engine::Object::Destroy(&effect, 2.0f);
  }
  const engine::Ref<DadItem> placed(view);
  // Must be read before the view is reparented, because GetCell follows the parent chain.
  const engine::Ref<DadCell> from(view->GetCell());
  if (destroyOldItem) cell->RemoveItem();
  if (!alive || !placed) return;
  placed->transform().SetParent(&cell->transform(), false);
  // The cell it left must not keep it as its view.
  if (from && from.get() != cell && from->myDadItem.get() == placed.get()) from->UpdateMyItem();
  // Puts the item before the cell's own child.
  placed->transform().SetAsFirstSibling();
  placed->transform().SetLocalPosition({0, 0, 0});
  placed->MakeRaycast(true);
  cell->myDadItem = placed;
  ReportPlaced(*cell, *placed);
  finish();
}

// Writes the move into the cached record and then sends it; the record must be changed first,
// because StartReport copies it. Nothing is sent outside an inventory scene or while the item list
// is empty.
void DadCell::ReportPlaced(DadCell& cell, DadItem& view) {
  const auto& list = state::InventoryController::inventory;
  if (!InInventoryScreen() || !list || list->empty()) return;
  // A quick slot holds a copy linked to the bag's item; the item itself did not move.
  if (cell.GetComponent<QuickCell>()) return;
  const Ptr<Item> record = InventoryRecord(view.gameObject());
  const engine::Ref<DadCell> alive(cell);
  const engine::Ref<DadItem> held(view);
  auto* stack = view.GetComponent<StackItem>();
  const int count = stack ? stack->GetStack() : 0;

  if (cell.IsEquipCell()) {
    if (!cell.gameObject().activeInHierarchy() || !record) return;
    const bool leftHand = cell.name() == "LeftHandCell";
    const bool rightHand = cell.name() == "RightHandCell";
    // The other hand must show the same item. An unrelated item there is moved to the bag first,
    // then a copy is added. Adding the copy comes back through this method, finds the same name in
    // the partner slot and stops.
    if (record->itemType == ItemType::TWO_HAND && (leftHand || rightHand)) {
      DadCell* partner = EquipCell(leftHand ? kRightHand : kLeftHand);
      bool second = partner != nullptr;
      if (partner && !partner->IsFree()) {
        DadItem* partnerView = partner->GetDadItem();
        const Ptr<Item> partnerRecord = partner->GetItem();
        if ((partnerView && partnerView->name() == view.name()) ||
            !CheckReqItemOnReqForEquipnet(record, partnerRecord)) {
          second = false;
        } else if (!IsTwoHand(partnerRecord)) {
          // A slot that was free now has two children; otherwise the old bag cell of this
          // item is about to receive what comes out of the slot.
          const int reserved = cell.transform().childCount() == 2 ? -1 : record->inventorycell;
          SwapItems(partner, GetFreeCellInInventory(reserved));
        }
      }
      if (second && partner && held) {
        if (DadItem* copy = initItem(*held, record)) partner->AddItem(copy);
      }
    } else if ((record->itemType == ItemType::LEFT_HAND ||
                record->itemType == ItemType::RIGHT_HAND) &&
               (leftHand || rightHand)) {
      DadCell* partner = EquipCell(leftHand ? kRightHand : kLeftHand);
      // A one-handed item ends the two-handed grip, so the view remaining in the other hand is
      // removed.
      if (partner && IsTwoHand(partner->GetItem())) partner->RemoveItem();
    }
    // A worn item has no bag position, and -1 marks that.
    record->inventorycell = -1;
    record->equipped = true;
    if (alive) alive->StartReport("UpdateInventory", *record, count);
    return;
  }
  if (cell.IsTrashCell()) {
    const Ptr<Item> doomed = record ? record : view.item;
    if (!doomed) return;
    // A screen with the question asks first; the deletion is sent on Yes.
    if (auto* ask = engine::GameObject::FindObjectOfType<DeleteConfirmation>(true))
      ask->Ask(*doomed, count);
    else
      cell.StartReport("DeleteInventoryItem", *doomed, count);
    return;
  }
  if (cell.IsVendorCell() || !record) return;
  // The view has already moved to the bag, so a view with the same name still in a hand is the
  // leftover twin.
  if (record->itemType == ItemType::TWO_HAND)
    for (int index : {kRightHand, kLeftHand})
      if (DadCell* hand = EquipCell(index))
        if (DadItem* handView = hand->GetDadItem(); handView && handView->name() == view.name())
          hand->RemoveItem();
  record->inventorycell = ParseIndex(cell.name()).value_or(-1);
  record->equipped = false;
  if (alive) alive->StartReport("UpdateInventory", *record, count);
}

// Reports part of a stack joined to another cell. The change is made on a copy: moving 3 of 10
// sends a count of 3 with the target index, and the cached record keeps its 10.
void DadCell::ReportMerge(DadCell& cell, DadItem& view, int moved) {
  const auto& list = state::InventoryController::inventory;
  if (!InInventoryScreen() || !list || list->empty() || moved <= 0 || !cell.IsInventoryCell())
    return;
  const Ptr<Item> record = InventoryRecord(view.gameObject());
  const auto index = ParseIndex(cell.name());
  if (!record || !index) return;
  Item body = *record;
  body.inventorycell = *index;
  body.equipped = false;
  body.count = moved;
  if (auto* api = APIManager::Find()) cell.StartCoroutine(api->UpdateInventory(Encode(body)));
}

// Any operation text other than "DeleteInventoryItem" is sent as an update. The request runs as a
// coroutine of this cell and stops if the cell is disabled.
void DadCell::StartReport(const char* operation, const Item& record, int count) {
  auto* api = APIManager::Find();
  if (!api) return;
  // The body carries how many of a stack move; a whole stack keeps the record's count.
  Item body = record;
  if (count > 0) body.count = count;
  const std::string json = Encode(body);
  if (std::string_view(operation) == "DeleteInventoryItem")
    StartCoroutine(api->DeleteInventoryItem(json));
  else
    StartCoroutine(api->UpdateInventory(json));
}

void DadCell::Reflect(engine::TypeBuilder& t) {
  t.Field("VFX", &DadCell::VFX)
      .Field("empty", &DadCell::empty)
      .Field("full", &DadCell::full)
      .Field("myDadItem", &DadCell::myDadItem);
  t.Method("UpdateMyItem", &DadCell::UpdateMyItem);
  t.Method("UpdateBackgroundState", &DadCell::UpdateBackgroundState);
  t.Method("RemoveItem", &DadCell::RemoveItem);
}

}  // namespace velmora
