#pragma once
// The controller of the inventory and vendor screens, found by its object name
// "InventoryController". On the inventory screen it makes the bag cells (inventorysize copies of
// DadCellPref named 0, 1, ...), asks the server for the item list and places a view for each item
// through DadCell::AddItem, so every placed item is reported to the server. On the vendor screen
// it asks for the goods of the vendor stored as "VendorId" and lays them out by level; the filter
// buttons show one kind (or all weapons). The cached item list lives for the whole run and is
// replaced whole by the inventory operations of the server. The answers of the moves re-read the
// counts and ids of the stacks shown (a split stack gets its new id there).
#include <string>
#include <string_view>
#include <vector>

#include "client/state/GameState.h"
#include "engine/core/Component.h"
#include "protocol/Enums.h"
#include "protocol/Records.h"

namespace velmora {

class DadCell;
class DadItem;
class SystemMessage;

// The seven weapon kinds the vendor's "WEAPON" filter keeps.
bool IsWeaponKind(KindType kind);
// The goods a vendor filter keeps, in their order: "WEAPON" the weapon kinds, a kind name that
// kind, any other text everything.
std::vector<Ptr<Item>> FilterGoods(const std::vector<Ptr<Item>>& goods, std::string_view kind);

// The cached item list (inventory) is that of state::InventoryController.
class InventoryController : public engine::Component, public state::InventoryController {
 public:
  engine::Ref<engine::GameObject> CellsGroupyCellsInventory;
  engine::Ref<engine::GameObject> CellsGroupyCellsEquipments;
  engine::Ref<engine::GameObject> CellsGroupyCellsVendor;
  engine::Ref<DadItem> itemPref;
  engine::Ref<engine::GameObject> iteminfo;
  engine::Ref<engine::GameObject> DadCellPref;
  engine::Ref<engine::GameObject> DadCellsContent;
  engine::Ref<SystemMessage> SystemMsgWindow;
  engine::Ref<engine::GameObject> LoadingWindow;

  void Start() override;
  List<Ptr<Item>> vendorinventory;  // the vendor's whole list, by level, while the screen is open

  void updateUIItems();
  void updateVendorUIItems(const List<Ptr<Item>>& itemList);
  // "WEAPON" keeps the seven weapon kinds; any other text is read as a kind name; "ALL" (or an
  // unknown name) keeps everything.
  void FilterByKind(const std::string& kind);
  void initDadCell(int index);
  DadItem* initEquippedItem(const Ptr<Item>& itemFromInventory);
  void ClearAll(engine::GameObject* cellsGroup);
  void CloseLoadingWindow();
  // Ids and counts of the stacks shown, from the last answer of the server.
  void ReadStacks();

  static void Reflect(engine::TypeBuilder& t);

 private:
  DadItem* MakeView(const Ptr<Item>& record, bool withPrice, bool withMessages = true);
  DadCell* VendorCell(int position);
  void StartVendor();
  void StartInventory();
  engine::Routine CloseLater();
  int watch_ = -1;
  const void* lastList_ = nullptr;
};

void RegisterInventoryComponents();

}  // namespace velmora
