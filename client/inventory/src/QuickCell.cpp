/*
 * Runs the quick slots, which hold linked copies of bag items while the items stay in their own
 * cells. A drop on a slot, or a typed key with a view selected, builds a copy from a prefab and
 * points it at its source. The memory component writes the slots as a comma-separated list of
 * template ids, saves it to the player preferences when it changes, and rebuilds the links from it
 * at start and after the inventory is replaced. Relinking waits for the next update and takes that
 * update for itself.
 */
#include "client/inventory/QuickCell.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "client/inventory/ClickItem.h"
#include "client/inventory/CooldownItem.h"
#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/QuickItem.h"
#include "client/inventory/SortCell.h"
#include "client/net/APIManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"

namespace velmora {

void QuickCell::OnDadGroupEvent(DadEventDescriptor& desc) {
  DadCell* mine = GetComponent<DadCell>();
  switch (desc.triggerType) {
    case TriggerType::EmptyDrop:
      if (mine && desc.sourceCell.get() == mine) RemoveQuickItem();
      break;
    case TriggerType::DragGroupRequest:
    case TriggerType::DropGroupRequest:
      // The item stays in its own cell; this slot only links to it.
      if (mine && (desc.destinationCell.get() == mine || desc.sourceCell.get() == mine))
        desc.groupPermission = false;
      break;
    case TriggerType::DropEnd:
      // A drop from the slot onto itself changes nothing.
      if (mine && desc.destinationCell.get() == mine && desc.sourceCell &&
          desc.sourceCell.get() != mine) {
        DadItem* view = desc.sourceCell->GetDadItem();
        const auto* filter = GetComponent<SortCell>();
        if (!filter || filter->IsSortAllowed(view)) CreateQuickItem(view);
      }
      break;
    default:
      break;
  }
}

QuickItem* QuickCell::CreateQuickItem(DadItem* item) {
  DadCell* cell = GetComponent<DadCell>();
  if (!cell || !item) return nullptr;
  ClickItem* source = item->GetComponent<ClickItem>();
  // A quick copy moved to another slot links to the copy's own source.
  if (const auto* quick = item->GetComponent<QuickItem>()) source = quick->itemSource.get();
  if (!source) return nullptr;
  // Clearing the slot can take objects with it, so the source is held by a Ref and tested again
  // before it is used.
  const engine::Ref<ClickItem> linked(source);
  RemoveQuickItem();
  if (!linked) return nullptr;
  engine::GameObject& copy = engine::InstantiatePrefab(kTemplate);
  copy.SetName(std::string(source->gameObject().name()));
  auto* quick = copy.GetComponent<QuickItem>();
  auto* view = copy.GetComponent<DadItem>();
  if (!quick || !view) {
    engine::Object::Destroy(&copy);
    return nullptr;
  }
  quick->SetSource(*linked);
  // The item comes from the source's own DadItem and not from the dragged view, which may itself
  // be a quick copy.
  if (auto* record = source->GetComponent<DadItem>()) view->item = record->item;
  cell->AddItem(view);
  return quick;
}

QuickItem* QuickCell::GetQuickItem() const {
  // A child already being destroyed is passed over, so a slot cleared a moment ago reads as empty.
  for (engine::GameObject* child : gameObject().childObjects())
    if (child && !child->isDestroying())
      if (auto* quick = child->GetComponent<QuickItem>()) return quick;
  return nullptr;
}

void QuickCell::RemoveQuickItem() {
  // Only a quick copy may be removed; without this check a cell holding some other view would lose
  // it.
  if (!GetQuickItem()) return;
  if (auto* cell = GetComponent<DadCell>()) {
    cell->UpdateMyItem();
    cell->RemoveItem();
  }
}

void QuickCell::Reflect(engine::TypeBuilder& t) {
  t.Method("OnDadGroupEvent", &QuickCell::OnDadGroupEvent);
  t.Method("RemoveQuickItem", &QuickCell::RemoveQuickItem);
}

namespace quickslots {

void AssignSelected(const std::vector<engine::Ref<QuickCell>>& slots) {
  for (char c : engine::Input::inputString()) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF. Lowercasing makes the keys work with Shift or Caps Lock too.
    const auto k = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The position of the character in kKeys is the slot index, so the third character addresses
    // slots[2]. A key past the end of the row is ignored.
    const auto i = std::string_view(kKeys).find(k);
    if (i == std::string_view::npos || i >= slots.size()) continue;
    engine::GameObject* selected = engine::ui::EventSystem::current().currentSelectedGameObject();
    DadItem* view = selected ? selected->GetComponent<DadItem>() : nullptr;
    QuickCell* slot = slots[i].get();
    // A selected quick copy cannot be assigned by key; the view must carry an item and be no link
    // itself.
    if (!slot || !view || !view->item || view->GetComponent<QuickItem>()) continue;
    const auto* filter = slot->GetComponent<SortCell>();
    if (!filter || filter->IsSortAllowed(view)) slot->CreateQuickItem(view);
  }
}

namespace {

std::int64_t TemplateOf(const DadItem* view) {
  // Zero stands for no item, and Text writes it as an empty field.
  return view && view->item ? view->item->base_item_id : 0;
}

}  // namespace

// Empty slots keep their place as empty fields: templates 7, none and 9 give "7,,9". Three empty
// slots give ",,", which Link does not treat as empty text, so no fallback is used then.
std::string Text(const std::vector<engine::Ref<QuickCell>>& slots) {
  std::string out;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i > 0) out += ',';
    const QuickCell* slot = slots[i].get();
    const QuickItem* quick = slot ? slot->GetQuickItem() : nullptr;
    const ClickItem* source = quick ? quick->itemSource.get() : nullptr;
    const std::int64_t id = source ? TemplateOf(source->GetComponent<DadItem>()) : 0;
    if (id != 0) out += std::to_string(id);
  }
  return out;
}

void Link(const std::vector<engine::Ref<QuickCell>>& slots, const std::string& text,
          const std::function<DadItem*(std::int64_t)>& viewOf,
          const std::vector<DadItem*>& fallback) {
  std::vector<std::string> saved;
  // The bound includes text.size() so that a trailing empty field is kept: "7," gives "7" and "".
  // Empty text gives one empty field.
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    saved.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    QuickCell* slot = slots[i].get();
    if (!slot) continue;
    DadItem* view = nullptr;
    if (text.empty()) {
      // The fallback views are matched by position, and only when there is no saved text at all.
      view = i < fallback.size() ? fallback[i] : nullptr;
    } else if (i < saved.size() && !saved[i].empty() && viewOf) {
      view = viewOf(std::strtoll(saved[i].c_str(), nullptr, 10));
    }
    // A slot with no view for it is cleared, so an old link does not survive a relink.
    if (view)
      slot->CreateQuickItem(view);
    else
      slot->RemoveQuickItem();
  }
}

}  // namespace quickslots

void QuickSlotMemory::Start() {
  if (rowPrefab) {
    engine::GameObject& row = engine::Instantiate(*rowPrefab, &transform());
    row.SetName("QuickSlotRow");
    row.SetActive(true);
    slots.clear();
    // Slots are found by name and not by child order, counting up to the first missing number:
    // Slot0, Slot1 and Slot3 give two slots. The resulting index ties a slot to its key and to its
    // field in the saved text.
    for (int i = 0;; ++i) {
      engine::GameObject* slot = nullptr;
      for (QuickCell* q : row.GetComponentsInChildren<QuickCell>(true))
        if (q && q->name() == "Slot" + std::to_string(i)) slot = &q->gameObject();
      auto* quick = slot ? slot->GetComponent<QuickCell>() : nullptr;
      if (!quick) break;
      slots.emplace_back(quick);
    }
  }
  if (!bag) bag = engine::GameObject::Find("ViewportInventory");
  saved_ = engine::PlayerPrefs::GetString(quickslots::kPreference);
  if (auto* api = APIManager::Find())
    api->inventoryReplaced.Connect(*this, [this] {
      pending_ = true;  // the bag's views are rebuilt in this frame; linked on the next
    });
  pending_ = true;
}

void QuickSlotMemory::Relink() {
  std::vector<DadItem*> views;
  if (engine::GameObject* root = bag.get())
    for (DadItem* view : root->GetComponentsInChildren<DadItem>(false))
      if (view && view->item && !view->GetComponent<QuickItem>()) views.push_back(view);
  const auto viewOf = [&views](std::int64_t templateId) -> DadItem* {
    // The first matching view wins, so with two stacks of one template the slot follows the one
    // found first.
    for (DadItem* v : views)
      if (v->item && v->item->base_item_id == templateId) return v;
    return nullptr;
  };
  // Nothing remembered: the slots stay empty until the player drags something onto them.
  quickslots::Link(slots, saved_, viewOf, {});
}

void QuickSlotMemory::Update() {
  if (pending_) {
    pending_ = false;
    Relink();
    // Returning here leaves typed keys and the comparison with the saved text to the following
    // update.
    return;
  }
  quickslots::AssignSelected(slots);
  // Building the text anew catches every cause of change alike, be it a drop, a key or a copy
  // whose source vanished. The preference is written only when the text differs.
  const std::string now = quickslots::Text(slots);
  if (now != saved_) {
    saved_ = now;
    engine::PlayerPrefs::SetString(quickslots::kPreference, now);
  }
}

void QuickSlotMemory::Reflect(engine::TypeBuilder& t) {
  t.Field("slots", &QuickSlotMemory::slots)
      .Field("bag", &QuickSlotMemory::bag)
      .Field("rowPrefab", &QuickSlotMemory::rowPrefab);
  t.Method("Relink", &QuickSlotMemory::Relink);
}

void RegisterQuickSlotComponents() {
  engine::ComponentRegistry::Register<QuickSlotMemory>();
  engine::ComponentRegistry::Register<QuickCell>();
  engine::ComponentRegistry::Register<QuickItem>();
  engine::ComponentRegistry::Register<CooldownItem>();
  engine::ComponentRegistry::Register<CooldownRunner>();
}

}  // namespace velmora
