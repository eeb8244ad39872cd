/*
 * Runs the potion bar of a battle: bag cells show the unequipped consumables, and quick slots link
 * to them. Start builds the bar and asks for the inventory; each inventoryReplaced signal runs
 * Fill, which rebuilds the views and relinks the slots from savedSlots_. Drinking goes through
 * OnItemUse to the server, whose answer leads to Drunk for the cooldown and stack and to
 * HealthFollows for the floating numbers. Update waits for the first Fill, then stores slot
 * changes and reads the keys.
 */
#include "client/battle/BattleQuickSlots.h"

#include <cctype>
#include <string_view>

#include "base/Log.h"
#include "client/battle/BattleController.h"
#include "client/inventory/ClickItem.h"
#include "client/inventory/CooldownItem.h"
#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/QuickCell.h"
#include "client/inventory/QuickItem.h"
#include "client/inventory/StackItem.h"
#include "client/net/APIManager.h"
#include "client/presentation/AssetsStorage.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"

namespace velmora {

namespace {

// Depth-first search that looks through a child's whole subtree before its next sibling, so of two
// equal names the first on that path wins. The root itself is not tested.
engine::GameObject* Descendant(engine::GameObject& root, std::string_view name) {
  for (engine::GameObject* child : root.childObjects()) {
    if (!child) continue;
    if (child->name() == name) return child;
    if (engine::GameObject* deeper = Descendant(*child, name)) return deeper;
  }
  return nullptr;
}

std::int64_t TemplateOf(const DadItem* view) {
  return view && view->item ? view->item->base_item_id : 0;
}

}  // namespace

// Keeps the inventory's order, which decides the bag cells and, without a remembered row, the
// slots too.
std::vector<Ptr<Item>> BattleQuickSlots::Drinkables() {
  std::vector<Ptr<Item>> out;
  const auto& list = state::InventoryController::inventory;
  if (!list) return out;
  for (const auto& it : *list)
    if (it && it->itemType == ItemType::CONSUMABLE && !it->equipped) out.push_back(it);
  return out;
}

void BattleQuickSlots::Start() {
  if (barPrefab) {
    engine::GameObject& bar = engine::Instantiate(*barPrefab, &transform());
    bar.SetName("QuickSlotBar");
    bar.SetActive(true);
    FindParts(bar);
  }
  // Must be read before any Fill, because LinkSlots both uses and overwrites it.
  savedSlots_ = engine::PlayerPrefs::GetString(quickslots::kPreference);
  auto* api = APIManager::Find();
  if (!api) return;
  // Connected before the request goes out, so the signal it leads to cannot be missed.
  api->inventoryReplaced.Connect(*this, [this] { Fill(); });
  StartCoroutine(api->GetInventory());
}

void BattleQuickSlots::FindParts(engine::GameObject& bar) {
  slots.clear();
  bagCells.clear();
  // Numbering starts at 0 and ends at the first gap: with Slot0, Slot1 and Slot3 only two slots
  // are found. The cells below follow the same rule.
  for (int i = 0;; ++i) {
    engine::GameObject* slot = Descendant(bar, "Slot" + std::to_string(i));
    auto* quick = slot ? slot->GetComponent<QuickCell>() : nullptr;
    if (!quick) break;
    slots.emplace_back(quick);
  }
  for (int i = 0;; ++i) {
    engine::GameObject* cell = Descendant(bar, "Cell" + std::to_string(i));
    auto* dad = cell ? cell->GetComponent<DadCell>() : nullptr;
    if (!dad) break;
    bagCells.emplace_back(dad);
  }
  bagPanel = Descendant(bar, "BagPanel");
  itemTemplate = Descendant(bar, "BagItem");
  if (engine::GameObject* button = Descendant(bar, "BagButton"))
    if (auto* b = button->GetComponent<engine::ui::Button>())
      b->onClick.AddListener(*this, [this](const engine::Arg&) { ToggleBag(); });
}

DadItem* BattleQuickSlots::MakeView(DadCell& cell, const Ptr<Item>& record) {
  if (!itemTemplate) return nullptr;
  const auto* shape = itemTemplate->GetComponent<DadItem>();
  DadItem* view = shape ? DadCell::initItem(*shape, record) : nullptr;
  if (!view) return nullptr;
  view->gameObject().SetActive(true);
  if (auto* picture = view->GetComponent<engine::ui::Image>())
    picture->sprite = AssetsStorage::GetItemSprite(std::to_string(record->base_item_id));
  // A count of zero or less is shown as a stack of one.
  if (auto* stack = view->GetComponent<StackItem>())
    stack->SetStack(record->count > 0 ? record->count : 1);
  cell.AddItem(view);
  return view;
}

// The order matters: running cooldowns are collected first, since emptying the cells takes away
// the views that hold them, and only then are new views made.
void BattleQuickSlots::Fill() {
  // Cooldowns running on the old views carry over to the new ones of the same template.
  std::vector<std::pair<std::int64_t, float>> cooling;
  for (const auto& cell : bagCells)
    if (DadCell* c = cell.get())
      if (DadItem* view = c->GetDadItem())
        if (auto* cd = view->GetComponent<CooldownItem>(); cd && cd->IsCooling())
          cooling.emplace_back(TemplateOf(view), cd->timeLeft);
  for (const auto& cell : bagCells)
    if (DadCell* c = cell.get()) c->RemoveItem();
  std::size_t next = 0;
  for (const auto& record : Drinkables()) {
    // Potions beyond the number of cells get no view and so cannot be linked to a slot.
    if (next >= bagCells.size()) break;
    DadCell* cell = bagCells[next++].get();
    DadItem* view = cell ? MakeView(*cell, record) : nullptr;
    if (!view) continue;
    for (const auto& [id, left] : cooling)
      if (auto* cd = view->GetComponent<CooldownItem>(); cd && id == record->base_item_id) {
        cd->timeLeft = left;
        cd->Start();
      }
  }
  // next counts the cells handed out, so zero means there was nothing to show.
  if (bagPanel)
    if (engine::GameObject* empty = Descendant(*bagPanel, "Empty")) empty->SetActive(next == 0);
  filled_ = true;
  LinkSlots();
}

// With several stacks of one template the first cell wins; null means the bag has none.
DadItem* BattleQuickSlots::ViewOf(std::int64_t templateId) const {
  for (const auto& cell : bagCells)
    if (DadCell* c = cell.get())
      if (DadItem* view = c->GetDadItem(); view && TemplateOf(view) == templateId) return view;
  return nullptr;
}

void BattleQuickSlots::LinkSlots() {
  // Without a remembered row the slots take the bag's potions in order.
  std::vector<DadItem*> inOrder;
  for (const auto& cell : bagCells)
    if (DadCell* c = cell.get())
      if (DadItem* view = c->GetDadItem()) inOrder.push_back(view);
  quickslots::Link(
      slots, savedSlots_, [this](std::int64_t id) { return ViewOf(id); }, inOrder);
  // Takes in the linked row, so Update does not mistake the linking for a change by the player and
  // store it.
  savedSlots_ = SlotsText();
}

std::string BattleQuickSlots::SlotsText() const {
  return quickslots::Text(slots);
}

void BattleQuickSlots::ToggleBag() {
  if (bagPanel) bagPanel->SetActive(!bagPanel->activeSelf());
}

void BattleQuickSlots::OnItemUse(DadItem* view) {
  if (!view || !view->item || view->item->itemType != ItemType::CONSUMABLE) return;
  const auto& battle = state::MainController::battle;
  auto* api = APIManager::Find();
  if (!battle || !battle->id || battle->isFinished || !api) return;
  // The view may be replaced by a Fill before the answer comes, so the callback holds a reference
  // it can test.
  const engine::Ref<DadItem> used(view);
  const Ptr<VelmoraCharacter> me = [] {
    auto* screen = engine::GameObject::FindObjectOfType<BattleController>();
    return screen ? screen->player : nullptr;
  }();
  if (me && me->HP <= 0) return;  // the fallen drink nothing (the realm would refuse it)
  // Taken before the request, as the baseline against which HealthFollows measures the change.
  const int hp = me ? me->HP : 0, mp = me ? me->MP : 0;
  base::log::Info("Drinking {} (item {}) in battle {} at {} HP, {} MP",
                  view->item->name.value_or("a potion"), view->item->id, *battle->id, hp, mp);
  // Stack and cooldown stay untouched until the callback runs, and the cooldown's length comes
  // from the server.
  StartCoroutine(
      api->UseItemInBattle(*battle->id, view->item->id, [this, used, hp, mp](std::int32_t seconds) {
        Drunk(used, seconds);
        StartCoroutine(HealthFollows(hp, mp));
      }));
}

void BattleQuickSlots::Drunk(const engine::Ref<DadItem>& used, int seconds) {
  DadItem* view = used.get();
  // If the view went while the request was under way, neither cooldown nor stack is touched.
  if (!view) return;
  const std::int64_t templateId = TemplateOf(view);
  // The realm's cooldown holds for the template, whichever stack of it is drunk next.
  for (const auto& cell : bagCells)
    if (DadCell* c = cell.get())
      if (DadItem* other = c->GetDadItem(); other && TemplateOf(other) == templateId)
        if (auto* cd = other->GetComponent<CooldownItem>()) {
          cd->cooldown = static_cast<float>(seconds);
          cd->StartCooldown();
        }
  // Collected before the stack is reduced, because using it up may break the links from which
  // these slots are found.
  std::vector<QuickCell*> linked;
  for (const auto& slot : slots)
    if (QuickCell* s = slot.get())
      if (const QuickItem* quick = s->GetQuickItem())
        if (const ClickItem* source = quick->itemSource.get();
            source && source->GetComponent<DadItem>() == view)
          linked.push_back(s);
  auto* stack = view->GetComponent<StackItem>();
  // A view without a StackItem counts as a single potion. A stack of 3 drops to 2 and the method
  // ends; a stack of 1 goes on to the replacement.
  const bool last = !stack || stack->GetStack() <= 1;
  if (stack) stack->ReduceStack(1);
  if (!last) return;
  // The stack is used up: its slots take another stack of the same potion, if the bag has one.
  for (const auto& cell : bagCells)
    if (DadCell* c = cell.get()) c->UpdateMyItem();
  // The reference is asked again because the old view may be gone by now; a slot must not be
  // linked back to the emptied stack.
  if (DadItem* next = ViewOf(templateId); next && next != used.get())
    for (QuickCell* s : linked) s->CreateQuickItem(next);
}

// Checks once a frame, up to 600 times or about ten seconds at 60 frames per second, then gives up
// quietly. The screen is looked up each time because it may close meanwhile.
engine::Routine BattleQuickSlots::HealthFollows(int hpBefore, int mpBefore) {
  // The realm pushes the battle with the new health right after its answer.
  for (int frame = 0; frame < 600; ++frame) {
    auto* screen = engine::GameObject::FindObjectOfType<BattleController>();
    if (!screen) co_return;
    const Ptr<VelmoraCharacter> me = screen->player;
    if (me && (me->HP != hpBefore || me->MP != mpBefore)) {
      // What the drink gave, over the hero, in the battle log's colours.
      static const engine::Color kHealth{111 / 255.f, 1, 70 / 255.f, 1};
      static const engine::Color kMana{56 / 255.f, 152 / 255.f, 214 / 255.f, 1};
      // Going from 40 to 65 shows + 25 HP. A drop, such as from a blow landing first, shows no
      // text but still ends the wait.
      if (me->HP > hpBefore)
        screen->ShowText(screen->PlayerLogObj.get(),
                         "+ " + std::to_string(me->HP - hpBefore) + " HP", {0, 0, 0}, &kHealth);
      if (me->MP > mpBefore)
        screen->ShowText(screen->PlayerLogObj.get(),
                         "+ " + std::to_string(me->MP - mpBefore) + " MP", {0, -30, 0}, &kMana);
      screen->StartCoroutine(screen->SetPlayerHealth());
      co_return;
    }
    co_await engine::WaitForEndOfFrame{};
  }
}

void BattleQuickSlots::Update() {
  // Until the bag has been filled the slots are empty, and storing that would wipe the remembered
  // row.
  if (!filled_) return;
  // A slot assigned or cleared by a drag is remembered for the next battle.
  const std::string now = SlotsText();
  if (now != savedSlots_) {
    savedSlots_ = now;
    engine::PlayerPrefs::SetString(quickslots::kPreference, now);
  }
  // With a potion of the bag selected a slot's key puts it there; otherwise the key drinks
  // from that slot.
  engine::GameObject* selected = engine::ui::EventSystem::current().currentSelectedGameObject();
  // The selection must be a bag view, not the copy in a slot, and the bag must be open; a leftover
  // selection in a closed bag does not block drinking.
  const bool choosing = selected && selected->GetComponent<DadItem>() &&
                        !selected->GetComponent<QuickItem>() && bagPanel &&
                        bagPanel->activeInHierarchy();
  if (choosing) {
    quickslots::AssignSelected(slots);
    // Leaves before the loop below, so while a potion is being placed its keys neither drink nor
    // toggle the bag.
    return;
  }
  for (char c : engine::Input::inputString()) {
    const auto k = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (k == 'b') ToggleBag();
    // The key's position in kKeys is the slot's index; keys past the last slot found are ignored.
    const auto i = std::string_view(quickslots::kKeys).find(k);
    if (i == std::string_view::npos || i >= slots.size()) continue;
    if (QuickCell* slot = slots[i].get())
      if (QuickItem* quick = slot->GetQuickItem()) {
        // Goes through the item's own click handler, so a key press and a click take the same
        // path.
        engine::ui::PointerEventData tap;
        quick->OnPointerClick(tap);
      }
  }
}

void BattleQuickSlots::Reflect(engine::TypeBuilder& t) {
  t.Field("barPrefab", &BattleQuickSlots::barPrefab)
      .Field("slots", &BattleQuickSlots::slots)
      .Field("bagCells", &BattleQuickSlots::bagCells)
      .Field("bagPanel", &BattleQuickSlots::bagPanel)
      .Field("itemTemplate", &BattleQuickSlots::itemTemplate);
  t.Method("ToggleBag", &BattleQuickSlots::ToggleBag);
  t.Method("OnItemUse", &BattleQuickSlots::OnItemUse);
}

}  // namespace velmora
