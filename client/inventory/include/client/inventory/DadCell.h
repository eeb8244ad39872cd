#pragma once
// A place that can hold one item view: a bag cell (tag "InventoryCell", named by its index), a
// worn slot (tag "EquipCell"; the hands are "RightHandCell" and "LeftHandCell"), a vendor cell
// (tag "VendorCell") or the trash cell (named "TrashCell"). A cell's first fixed child is its
// frame; a placed view becomes its first child, so a cell with one child is free and one with two
// is occupied.
//
// The drop protocol tells the panels above the cells about each drop (DadEventDescriptor.h);
// SwapItems exchanges two cells' contents under the equip rules and refuses with one of the fixed
// messages of SysMsg; PlaceItem puts one view into one cell and, on the inventory screen, reports
// the item to the server (UpdateInventory / DeleteInventoryItem) without waiting for the answer.
// Main thread only; the shared values below are plain values overwritten by each use.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "client/inventory/DadEventDescriptor.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"
#include "protocol/Records.h"

namespace velmora {

class DadItem;

class DadCell : public engine::Component, public engine::ui::IDropHandler {
 public:
  engine::Ref<engine::GameObject> VFX;
  engine::Color empty = engine::Color::white();
  engine::Color full = engine::Color::white();
  engine::Ref<DadItem> myDadItem;
  bool awaked = false;

  static std::string scenName;
  static engine::Ref<engine::GameObject> EquipmentsCells;
  static engine::Ref<DadItem> previousCellItem;
  static Ptr<Item> previousItemForDobleClickSwap;
  static std::vector<engine::Ref<DadCell>> dadCells;

  // Indices of the worn slots in the equipment grid.
  static constexpr int kRightHand = 4;
  static constexpr int kLeftHand = 5;

  // --- kinds of cells
  bool IsInventoryCell() const;
  bool IsEquipCell() const;
  bool IsVendorCell() const;
  bool IsTrashCell() const;
  bool IsFree() const;
  bool IsOccupied() const;

  // --- lifecycle and drag
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnAnyItemDragStart(DadItem& view);
  void OnAnyItemDragEnd(DadItem& view);
  void OnDrop(engine::ui::PointerEventData& e) override;

  // --- the held view
  DadItem* GetDadItem();
  Ptr<Item> GetItem();
  void UpdateMyItem();
  void SetItem(Ptr<Item> record);
  void UpdateBackgroundState();
  void AddItem(DadItem* view);
  static void AddItem(engine::GameObject* cellObject, DadItem* view);
  void RemoveItem();

  // --- moves
  static void PlaceItem(DadCell* cell, DadItem* view, bool destroyOldItem);
  static void SwapItems(DadCell* firstDadCell, DadCell* secondDadCell);
  static void SwapItems(engine::GameObject* firstCell, engine::GameObject* secondCell);
  // `moved` of the view's stack were merged into the stack of `cell` (inventory screen: told to
  // the server as a move of that many into the cell).
  static void ReportMerge(DadCell& cell, DadItem& view, int moved);
  static void UpdateSwap(DadCell* first, DadCell* second, DadItem* firstView, DadItem* secondView);
  static DadItem* initItem(const DadItem& templateView, const Ptr<Item>& record);
  // The first free bag cell, in index order, other than `reservedCell`; null (logged "Inventory
  // full") when there is none.
  static DadCell* GetFreeCellInInventory(int reservedCell);
  // True (and FULL_INVENTORY shown) when the bag cannot take the listed cells' items.
  static bool ChekInventoryFull(const std::vector<engine::Ref<DadCell>>& cells, bool isSwap);
  static void ShowSystemMsg(const std::string& text);

  // --- requirement checks: true when the item may be, or stay, worn
  static bool CheckReqItem(const Ptr<Item>& x);
  static bool CheckReqItemOnReqForEquipnet(const Ptr<Item>& x, const Ptr<Item>& w);
  static bool CheckReqItemOnReqForEquipnetTwoHand(const Ptr<Item>& x, const Ptr<Item>& w1,
                                                  const Ptr<Item>& w2);
  static bool CheckReqItemOnReqForUnEquipnet(const Ptr<Item>& x, const Ptr<Item>& w);
  static bool CheckReqItemOnReqSwap(const Ptr<Item>& x, const Ptr<Item>& w, const Ptr<Item>& n);
  static bool CheckReqItemOnReqForEquipnetTwoHandSwap(const Ptr<Item>& x, const Ptr<Item>& t,
                                                      const Ptr<Item>& w1, const Ptr<Item>& w2);

  // --- worn items whose requirements would fail (each item listed once)
  static std::vector<engine::Ref<DadCell>> CheckAllItemReq(const Ptr<Item>& w);
  static std::vector<engine::Ref<DadCell>> CheckAllItemReqSwap(const Ptr<Item>& w,
                                                               const Ptr<Item>& n);
  static std::vector<engine::Ref<DadCell>> CheckAllItemReqIfEqupTwoHand(const Ptr<Item>& t,
                                                                        const Ptr<Item>& w1,
                                                                        const Ptr<Item>& w2);
  static void UnEqipAllItemReq(const std::vector<engine::Ref<DadCell>>& cells, int reservedCell);

  // The worn slot at `index` of the equipment grid, or null.
  static DadCell* EquipCell(int index);
  // Both hand cells show one two-handed item.
  static bool TwoHandWorn();

  static void Reflect(engine::TypeBuilder& t);

 private:
  using Stats = std::array<int, 6>;
  // Does x fit the hero whose stats are changed by `delta`?
  static bool Fits(const Item& x, const Stats& delta);
  static Stats Bonus(const Ptr<Item>& item);
  template <class Check>
  static std::vector<engine::Ref<DadCell>> Dependents(const Check& fails);
  static bool IsDoubleClick();
  static void ClearDoubleClick();
  // SwapItems once the cells are known to exist; false ends the call with `refusal` shown.
  static void Swap(DadCell& t, DadCell& o);
  static void ReportPlaced(DadCell& cell, DadItem& view);
  void StartReport(const char* operation, const Item& record, int count);
  engine::Routine EndNotifier(DadEventDescriptor desc);
  static void SendGroup(DadCell* from, TriggerType type, DadEventDescriptor& desc);

  int dragStartId_ = -1;
  int dragEndId_ = -1;
};

}  // namespace velmora
