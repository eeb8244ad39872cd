#pragma once
// The inventory screen's controller, found by its object name "InventoryController". It makes
// the bag cells (inventorysize copies of DadCellPref named 0, 1, ...), asks the server for the
// item list and places a view for each item through DadCell::AddItem, so every placed item is
// reported to the server. The cached item list lives for the whole run and is replaced whole by
// the inventory operations of the server. The answers of the moves re-read the counts and ids of
// the stacks shown (a split stack gets its new id there).
#include "client/state/GameState.h"
#include "engine/core/Component.h"
#include "protocol/Records.h"

namespace velmora {

class DadItem;
class SystemMessage;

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
  void updateUIItems();
  void initDadCell(int index);
  DadItem* initEquippedItem(const Ptr<Item>& itemFromInventory);
  void ClearAll(engine::GameObject* cellsGroup);
  void CloseLoadingWindow();
  // Ids and counts of the stacks shown, from the last answer of the server.
  void ReadStacks();

  static void Reflect(engine::TypeBuilder& t);

 private:
  DadItem* MakeView(const Ptr<Item>& record, bool withPrice);
  engine::Routine CloseLater();
  int watch_ = -1;
  const void* lastList_ = nullptr;
};

void RegisterInventoryComponents();

}  // namespace velmora
