#pragma once
// The battle screen's quick-slot bar: the hero's potions and elixirs from the bag (item views in
// the bag panel's cells, each with its count and cooldown) and the quick slots linked to them.
// Dragging a bag view onto a slot links it there; tapping a slot (or double-clicking a bag view,
// or the keys Z X C V for the slots) drinks it: UseItemInBattle goes to the realm, and its answer
// starts the view's cooldown and takes one from its stack. The realm pushes the battle with the
// new health and mana; the player's bars then move to them. Which potions sit in which slot is
// kept in the preference "QuickSlots" (the item template ids, comma-separated); without it the
// slots take the bag's potions in order.
//
// The bar's objects come from the prefab named by `barPrefab` ("QuickSlotBar"), made under this
// object when the screen starts.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "protocol/Records.h"

namespace velmora {

class DadCell;
class DadItem;
class QuickCell;

class BattleQuickSlots : public engine::Component {
 public:
  engine::Ref<engine::GameObject> barPrefab;
  // Filled from the bar once it is made (objects named "Slot0".., "Cell0".., "BagPanel",
  // "BagItem").
  std::vector<engine::Ref<QuickCell>> slots;
  std::vector<engine::Ref<DadCell>> bagCells;
  engine::Ref<engine::GameObject> bagPanel;
  engine::Ref<engine::GameObject> itemTemplate;

  // The bag's potions and elixirs of the cached inventory, in list order.
  static std::vector<Ptr<Item>> Drinkables();

  void ToggleBag();
  // A bag view was used (double click, or a quick slot's tap).
  void OnItemUse(DadItem* view);
  // Rebuilds the bag views from the cached inventory and links the slots again.
  void Fill();
  // The item template ids linked in the slots ("" for an empty slot), comma-separated.
  std::string SlotsText() const;

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void FindParts(engine::GameObject& bar);
  DadItem* MakeView(DadCell& cell, const Ptr<Item>& record);
  DadItem* ViewOf(std::int64_t templateId) const;
  void LinkSlots();
  // The realm took one of `used` and started a cooldown of `seconds` for its potion.
  void Drunk(const engine::Ref<DadItem>& used, int seconds);
  engine::Routine HealthFollows(int hpBefore, int mpBefore);
  std::string savedSlots_;
  bool filled_ = false;
};

}  // namespace velmora
