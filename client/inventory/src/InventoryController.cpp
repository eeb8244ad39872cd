/*
 * Fills the item grids of the inventory and vendor screens from the lists the server sends. Start
 * picks the mode by scene name; each mode starts a request whose answer ends in updateUIItems or
 * updateVendorUIItems. Both build their views through MakeView, put them into cells found by child
 * index, and then close the loading window. On the inventory screen a pump also calls ReadStacks,
 * which ties views already shown to the records of a newer list. The vendor's full list is kept in
 * vendorinventory, from which FilterByKind redraws a part.
 */
#include "client/inventory/InventoryController.h"
#include "client/inventory/MoneyScript.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "client/core/SystemMessage.h"
#include "client/inventory/ClickEquipGroup.h"
#include "client/inventory/ClickItem.h"
#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/DeleteConfirmation.h"
#include "client/inventory/DropItem.h"
#include "client/inventory/Highlight.h"
#include "client/inventory/ItemInfoWindow.h"
#include "client/inventory/PriceGroup.h"
#include "client/inventory/PriceItem.h"
#include "client/inventory/SortCell.h"
#include "client/inventory/SortItem.h"
#include "client/inventory/SplitInterface.h"
#include "client/inventory/StackCell.h"
#include "client/inventory/StackGroup.h"
#include "client/inventory/StackItem.h"
#include "client/net/APIManager.h"
#include "client/presentation/AssetsStorage.h"
#include "client/state/Preferences.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "protocol/Enums.h"

namespace velmora {

namespace {

// Worn slot index of an item type, or -1 (the index table of the equipment grid).
int SlotIndex(ItemType type) {
  // RIGHT_HAND and TWO_HAND share slot 4; updateUIItems additionally shows a two-handed weapon in
  // the left hand. The result is a child index of the equipment grid, so the numbers must follow
  // the order of its cells.
  switch (type) {
    case ItemType::HELMET:
      return 0;
    case ItemType::CHEST:
      return 1;
    case ItemType::FEET:
      return 2;
    case ItemType::BOOTS:
      return 3;
    case ItemType::RIGHT_HAND:
    case ItemType::TWO_HAND:
      return 4;
    case ItemType::LEFT_HAND:
      return 5;
    case ItemType::WEIST:
      return 6;
    case ItemType::GLOVES:
      return 7;
    case ItemType::RIGHT_HAND_RING:
      return 8;
    case ItemType::LEFT_HAND_RING:
      return 9;
    case ItemType::NECK:
      return 10;
    case ItemType::CONSUMABLE:  // potions and elixirs are never worn
      break;
  }
  return -1;
}

DadCell* ChildCell(const engine::Ref<engine::GameObject>& grid, int index) {
  // The range check lets callers pass SlotIndex's -1 or a cell number from the server unchecked;
  // they get null and skip the item.
  if (!grid || index < 0 || index >= grid->transform().childCount()) return nullptr;
  engine::Transform* child = grid->transform().GetChild(index);
  return child ? child->gameObject().GetComponent<DadCell>() : nullptr;
}

}  // namespace

void InventoryController::Start() {
  if (LoadingWindow) LoadingWindow->SetActive(true);
  if (engine::SceneManager::GetActiveScene().name().find("Vendor") != std::string::npos)
    StartVendor();
  else
    StartInventory();
}

void InventoryController::StartVendor() {
  auto* api = APIManager::Find();
  if (!api) {
    base::log::Error("No server operations component is open; the vendor's goods stay unknown.");
    return;
  }
  // The vendor is chosen by the id kept in PlayerPrefs, so it has to be stored before this screen
  // starts.
  const int vendorId = engine::PlayerPrefs::GetInt(prefs::kVendorId);
  StartCoroutine(
      api->GetAllItem([this](List<Ptr<Item>> goods) { updateVendorUIItems(goods); }, vendorId));
}

void InventoryController::StartInventory() {
  const auto& hero = state::MainController::character;
  // Without a loaded hero the size is 0 and no cells are made here.
  const int size = hero ? hero->inventorysize : 0;
  for (int i = 0; i < size; ++i) initDadCell(i);
  if (auto* api = APIManager::Find()) {
    // Connected before the request is started, so that its answer cannot arrive unheard.
    api->inventoryReplaced.Connect(*this, [this] { updateUIItems(); });
    StartCoroutine(api->GetInventory());
  }
  // Answers of the moves replace the list too; the stacks shown take their ids and counts from it.
  watch_ = AddPump([this] {
    const void* now = inventory ? static_cast<const void*>(&*inventory) : nullptr;
    if (now == lastList_) return;
    lastList_ = now;
    ReadStacks();
  });
}

void InventoryController::initDadCell(int index) {
  if (!DadCellPref || !DadCellsContent) return;
  engine::GameObject& cell = engine::Instantiate(*DadCellPref, &DadCellsContent->transform());
  cell.transform().SetLocalPosition({0, 0, 0});
  // The name is the cell's index as text; ReadStacks parses names of this form back into numbers.
  cell.SetName(std::to_string(index));
  cell.SetActive(true);
}

// Returns null when the prefab, the record or the created view is missing, so callers test the
// result before adding it to a cell. The price, click and stack parts are each optional on the
// prefab. withPrice set to false leaves the view's defaultPrice as the prefab has it, and
// withMessages set to false leaves its message window unset.
DadItem* InventoryController::MakeView(const Ptr<Item>& record, bool withPrice, bool withMessages) {
  if (!itemPref || !record) return nullptr;
  DadItem* view = DadCell::initItem(*itemPref, record);
  if (!view) return nullptr;
  view->gameObject().SetActive(true);
  if (auto* picture = view->GetComponent<engine::ui::Image>())
    picture->sprite = AssetsStorage::GetItemSprite(std::to_string(record->base_item_id));
  if (auto* click = view->GetComponent<ClickItem>()) {
    click->iteminfo = iteminfo;
    if (withMessages) click->SystemMsgWindow = SystemMsgWindow;
  }
  if (auto* price = view->GetComponent<PriceItem>(); price && withPrice)
    price->defaultPrice = record->price;
  // A record with a count of 0 or less is still one item on screen: 0 is shown as 1, 5 as 5.
  if (auto* stack = view->GetComponent<StackItem>())
    stack->SetStack(record->count > 0 ? record->count : 1);
  return view;
}

DadItem* InventoryController::initEquippedItem(const Ptr<Item>& itemFromInventory) {
  return MakeView(itemFromInventory, false);
}

// Works in two passes: records with a cell or a worn slot are placed first, and only then do the
// rest look for free cells. In one pass an unplaced item could take a cell that belongs to a later
// record.
void InventoryController::updateUIItems() {
  if (!inventory) return;
  const auto list = *inventory;  // placing views reports them and may replace the cached list
  // Worn items are built only while the parent of the equipment grid is active in the hierarchy;
  // otherwise they are skipped.
  const bool equipmentShown =
      CellsGroupyCellsEquipments && CellsGroupyCellsEquipments->transform().parent() &&
      CellsGroupyCellsEquipments->transform().parentObject()->activeInHierarchy();
  for (const auto& record : list) {
    if (!record) continue;
    // The equipped flag wins over the cell number: a worn record with inventorycell 3 goes to the
    // equipment branch, not to cell 3.
    if (record->inventorycell >= 0 && !record->equipped) {
      DadCell* cell = ChildCell(CellsGroupyCellsInventory, record->inventorycell);
      if (DadItem* view = cell ? MakeView(record, true) : nullptr) cell->AddItem(view);
    } else if (record->equipped && equipmentShown) {
      // For a CONSUMABLE the slot is -1, ChildCell returns null and no view is made.
      const int slot = SlotIndex(record->itemType);
      DadCell* cell = ChildCell(CellsGroupyCellsEquipments, slot);
      if (DadItem* view = cell ? initEquippedItem(record) : nullptr) cell->AddItem(view);
      // A two-handed weapon gets a second view of the same record in the left hand, unless that
      // cell already holds an item.
      if (record->itemType == ItemType::TWO_HAND)
        if (DadCell* left = ChildCell(CellsGroupyCellsEquipments, DadCell::kLeftHand);
            left && !left->GetDadItem())
          if (DadItem* second = initEquippedItem(record)) left->AddItem(second);
    }
  }
  for (const auto& record : list) {
    if (!record || record->inventorycell >= 0 || record->equipped || !CellsGroupyCellsInventory)
      continue;
    // A cell counts as free with fewer than two children, so a single child does not make it
    // taken. The break stops at the first free cell, which keeps one record from filling several;
    // when no cell is free, the record is not shown.
    for (engine::GameObject* child : CellsGroupyCellsInventory->childObjects())
      if (child->transform().childCount() < 2)
        if (auto* cell = child->GetComponent<DadCell>()) {
          if (DadItem* view = MakeView(record, true, false)) cell->AddItem(view);
          break;
        }
  }
  if (engine::GameObject* player = engine::GameObject::Find("PlayerUI", true))
    if (auto* prices = player->GetComponentInChildren<PriceGroup>(true)) prices->ShowPrices(false);
  CloseLoadingWindow();
}

// Returns the cell at the position, growing the grid as needed. With 20 cells and position 22 it
// adds copies named 20, 21 and 22. An empty grid gives null, as there is no cell to copy.
DadCell* InventoryController::VendorCell(int position) {
  engine::GameObject* grid = CellsGroupyCellsVendor.get();
  if (!grid || position < 0) return nullptr;
  // A vendor with more goods than the screen has cells gets more copies of its last cell.
  while (grid->transform().childCount() <= position) {
    const int count = grid->transform().childCount();
    engine::Transform* last = count > 0 ? grid->transform().GetChild(count - 1) : nullptr;
    if (!last) return nullptr;
    engine::GameObject& cell = engine::Instantiate(last->gameObject(), &grid->transform());
    cell.SetName(std::to_string(count));
    // The copied cell may already hold an item, and the copy would show it a second time.
    if (auto* c = cell.GetComponent<DadCell>()) c->RemoveItem();
  }
  return ChildCell(CellsGroupyCellsVendor, position);
}

// Draws the given goods by rising level, one cell for each position. It serves both the server's
// answer and the filtered lists from FilterByKind.
void InventoryController::updateVendorUIItems(const List<Ptr<Item>>& itemList) {
  if (!itemList) return;
  std::vector<Ptr<Item>> sorted;
  for (const auto& r : *itemList)
    if (r) sorted.push_back(r);
  // The stable sort keeps goods of equal level in the order they came, so they do not change
  // places between redraws.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Ptr<Item>& a, const Ptr<Item>& b) { return a->lvl < b->lvl; });
  // Filled only while empty: filtered lists pass through here too and would otherwise replace the
  // full list that later filters need.
  if (!vendorinventory || vendorinventory->empty())
    vendorinventory = List<Ptr<Item>>(std::in_place, sorted.begin(), sorted.end());
  for (int p = 0; p < static_cast<int>(sorted.size()); ++p) {
    const Ptr<Item>& record = sorted[static_cast<std::size_t>(p)];
    if (record->inventorycell >= 0) continue;  // leaves cell p empty
    DadCell* cell = VendorCell(p);
    // Positions only grow, so when this one has no cell the later ones have none either.
    if (!cell) break;
    DadItem* view = MakeView(record, true);
    if (!view) break;
    // Replaces the picture MakeView chose by base_item_id, since a vendor's offer is pictured by
    // its own id.
    if (auto* picture = view->GetComponent<engine::ui::Image>())
      picture->sprite = AssetsStorage::GetItemSprite(std::to_string(record->id));
    cell->AddItem(view);
  }
  CloseLoadingWindow();
}

bool IsWeaponKind(KindType kind) {
  switch (kind) {
    case KindType::AXE:
    case KindType::SWORD:
    case KindType::BOW:
    case KindType::HUMMER:
    case KindType::KNIFE:
    case KindType::STAFF:
    case KindType::CROSSBOW:
      return true;
    default:
      return false;
  }
}

// "WEAPON" stands for the whole group in IsWeaponKind, and the name of a KindType keeps just that
// kind. Any other text leaves wanted empty and keeps all goods except null records.
std::vector<Ptr<Item>> FilterGoods(const std::vector<Ptr<Item>>& goods, std::string_view kind) {
  std::optional<KindType> wanted;
  // The cast from position to value relies on the names being listed in the order of the enum
  // values, counted from 0.
  for (std::size_t i = 0; i < EnumInfo<KindType>::names.size(); ++i)
    if (EnumInfo<KindType>::names[i] == kind) wanted = static_cast<KindType>(i);
  std::vector<Ptr<Item>> out;
  for (const auto& r : goods) {
    if (!r) continue;
    const bool keep = kind == "WEAPON" ? IsWeaponKind(r->kind) : !wanted || r->kind == *wanted;
    if (keep) out.push_back(r);
  }
  return out;
}

void InventoryController::FilterByKind(const std::string& kind) {
  if (engine::SceneManager::GetActiveScene().name().find("Vendor") == std::string::npos) return;
  // The old views go first, since the filtered list is drawn from the first cell again and may be
  // shorter: going from 10 goods to 3 would leave old goods in the later cells.
  ClearAll(CellsGroupyCellsVendor.get());
  if (!vendorinventory) return;
  const auto kept = FilterGoods(*vendorinventory, kind);
  updateVendorUIItems(List<Ptr<Item>>(std::in_place, kept.begin(), kept.end()));
}

// Updates views in place instead of rebuilding them. A record must match both the cell index and
// the base_item_id, so a view is not tied to a different kind of item that the list has in that
// cell.
void InventoryController::ReadStacks() {
  if (!inventory || !CellsGroupyCellsInventory) return;
  for (engine::GameObject* child : CellsGroupyCellsInventory->childObjects()) {
    auto* cell = child->GetComponent<DadCell>();
    DadItem* view = cell ? cell->GetDadItem() : nullptr;
    auto* stack = view ? view->GetComponent<StackItem>() : nullptr;
    if (!stack || !view->item) continue;
    // Stays -1 if the cell's name does not start with a number, because from_chars then leaves the
    // variable unchanged.
    int index = -1;
    std::from_chars(child->name().data(), child->name().data() + child->name().size(), index);
    for (const auto& record : *inventory)
      if (record && !record->equipped && record->inventorycell == index &&
          record->base_item_id == view->item->base_item_id) {
        // The view's name carries the record's id, so name and record are changed together.
        view->gameObject().SetName(std::to_string(record->id));
        view->item = record;
        // A count of 0 or less is ignored and an equal one is not set again, so SetStack runs only
        // on a real change.
        if (record->count > 0 && record->count != stack->GetStack()) stack->SetStack(record->count);
        break;
      }
  }
}

void InventoryController::ClearAll(engine::GameObject* cellsGroup) {
  if (!cellsGroup) return;
  // Loops over a copy of the child list, so changes made by RemoveItem cannot disturb the
  // iteration.
  for (engine::GameObject* child : std::vector<engine::GameObject*>(cellsGroup->childObjects()))
    if (auto* cell = child->GetComponent<DadCell>()) cell->RemoveItem();
}

void InventoryController::CloseLoadingWindow() {
  StartCoroutine(CloseLater());
}

engine::Routine InventoryController::CloseLater() {
  co_await engine::WaitForSeconds{0.2f};
  // Checked after the wait, because the window may be gone by then.
  if (LoadingWindow) LoadingWindow->SetActive(false);
}

void InventoryController::Reflect(engine::TypeBuilder& t) {
  t.Field("CellsGroupyCellsInventory", &InventoryController::CellsGroupyCellsInventory)
      .Field("CellsGroupyCellsEquipments", &InventoryController::CellsGroupyCellsEquipments)
      .Field("CellsGroupyCellsVendor", &InventoryController::CellsGroupyCellsVendor)
      .Field("itemPref", &InventoryController::itemPref)
      .Field("iteminfo", &InventoryController::iteminfo)
      .Field("DadCellPref", &InventoryController::DadCellPref)
      .Field("DadCellsContent", &InventoryController::DadCellsContent)
      .Field("SystemMsgWindow", &InventoryController::SystemMsgWindow)
      .Field("LoadingWindow", &InventoryController::LoadingWindow);
  t.Method("updateUIItems", &InventoryController::updateUIItems)
      .Method("FilterByKind", &InventoryController::FilterByKind);
  t.Method("initDadCell", &InventoryController::initDadCell);
}

// Puts the inventory component types into the engine's registry in one call. A type added to this
// set needs its own line, as nothing here finds types by itself.
void RegisterInventoryComponents() {
  engine::ComponentRegistry::Register<InventoryController>();
  engine::ComponentRegistry::Register<DadCell>();
  engine::ComponentRegistry::Register<DadItem>();
  engine::ComponentRegistry::Register<StackItem>();
  engine::ComponentRegistry::Register<StackCell>();
  engine::ComponentRegistry::Register<StackGroup>();
  engine::ComponentRegistry::Register<SortCell>();
  engine::ComponentRegistry::Register<SortItem>();
  engine::ComponentRegistry::Register<PriceItem>();
  engine::ComponentRegistry::Register<PriceGroup>();
  engine::ComponentRegistry::Register<SplitInterface>();
  engine::ComponentRegistry::Register<ClickEquipGroup>();
  engine::ComponentRegistry::Register<Highlight>();
  engine::ComponentRegistry::Register<ClickItem>();
  engine::ComponentRegistry::Register<ItemLevel>();
  engine::ComponentRegistry::Register<MoneyScript>();
  engine::ComponentRegistry::Register<CrystalsScript>();
  engine::ComponentRegistry::Register<ItemInfoWindow>();
  engine::ComponentRegistry::Register<DropItem>();
  engine::ComponentRegistry::Register<DropConsumables>();
  engine::ComponentRegistry::Register<DeleteConfirmation>();
}

}  // namespace velmora
