#pragma once
// A quick slot: a cell (DadCell) holding the linked copy (QuickItem) of an item view. A view
// dropped on the slot stays where it was (the slot vetoes the move) and the slot makes a copy of
// it instead; the copy dragged out to empty space removes itself. The copy is made from the
// stored quick-item template (prefab "QuickItem").
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/inventory/DadEventDescriptor.h"
#include "engine/core/Component.h"

namespace velmora {

class DadItem;
class QuickItem;

class QuickCell : public engine::Component {
 public:
  static constexpr const char* kTemplate = "QuickItem";

  // EmptyDrop: the slot's copy removes itself; DropEnd on this slot: a copy of the source cell's
  // view (unless a SortCell on the slot refuses it). The drop requests onto this slot are
  // vetoed so the source view does not move.
  void OnDadGroupEvent(DadEventDescriptor& desc);
  // A copy of `item` (its ClickItem is the source; a quick copy dropped here links to its own
  // source) replaces the slot's copy; none without the slot's cell or a ClickItem to link.
  QuickItem* CreateQuickItem(DadItem* item);
  QuickItem* GetQuickItem() const;
  void RemoveQuickItem();

  static void Reflect(engine::TypeBuilder& t);
};

// Which items sit in a row of quick slots, kept across screens in the preference "QuickSlots":
// the item template ids (base_item_id) slot by slot, comma-separated, "" for an empty slot.
namespace quickslots {

inline constexpr const char* kPreference = "QuickSlots";
// The keys of the slots, in order: with an item view selected (keyboard focus) a key puts that
// item on its slot.
inline constexpr const char* kKeys = "zxcv";

// Puts the selected item view on the slot whose key was typed this frame (when the slot admits
// it); typed keys without a selected item view do nothing here.
void AssignSelected(const std::vector<engine::Ref<QuickCell>>& slots);

// The row as the preference writes it.
std::string Text(const std::vector<engine::Ref<QuickCell>>& slots);
// Links each slot to `viewOf(template id)` as `text` names it (a slot whose item is not found,
// or that `text` leaves empty, is emptied). An empty `text` (nothing remembered yet) fills the
// slots with `fallback` in order instead.
void Link(const std::vector<engine::Ref<QuickCell>>& slots, const std::string& text,
          const std::function<DadItem*(std::int64_t)>& viewOf,
          const std::vector<DadItem*>& fallback);

}  // namespace quickslots

// On a screen with a bag (the inventory screen): links its `slots` to the bag's item views under
// `bag` (default: the object named "ViewportInventory") as the preference says, after each
// rebuild of the bag from the server's list, and remembers every change the player makes by
// dragging. With `rowPrefab` the row is made from that prefab under this object when the screen
// starts, and its objects "Slot0", "Slot1", ... are the slots.
class QuickSlotMemory : public engine::Component {
 public:
  std::vector<engine::Ref<QuickCell>> slots;
  engine::Ref<engine::GameObject> bag;
  engine::Ref<engine::GameObject> rowPrefab;

  void Start() override;
  void Update() override;
  void Relink();
  static void Reflect(engine::TypeBuilder& t);

 private:
  std::string saved_;
  bool pending_ = false;
};

void RegisterQuickSlotComponents();

}  // namespace velmora
