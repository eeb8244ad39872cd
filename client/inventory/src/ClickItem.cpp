/*
 * Turns taps on an item view into either the item window or a use of the item. A first tap toggles
 * the window and starts a timer; a second tap while it runs sends the use to the panels above. The
 * scene name decides whether the window offers Buy or Sell, and those buttons lead back to this
 * view, which sends the trade through APIManager. The level label of a view is handled here as
 * well, coloured by the hero's level.
 */
#include "client/inventory/ClickItem.h"

#include <charconv>

#include "client/core/SysMsg.h"
#include "client/core/SystemMessage.h"
#include "client/inventory/CooldownItem.h"
#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/ItemInfoWindow.h"
#include "client/net/APIManager.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "protocol/Json.h"

namespace velmora {

namespace {

// Searches depth first and leaves out the root itself. The first match wins, so a name deep inside
// an earlier child is found before a direct child that comes later.
engine::GameObject* FindDescendant(engine::GameObject& root, std::string_view name) {
  for (engine::GameObject* child : root.childObjects()) {
    if (!child) continue;
    if (child->name() == name) return child;
    if (engine::GameObject* deeper = FindDescendant(*child, name)) return deeper;
  }
  return nullptr;
}

}  // namespace

// Static, so one value sets the double-tap interval, in seconds, for all views.
float ClickItem::clickTimeout = 0.5f;
bool ClickItem::isDoubleClick = false;

void ClickItem::Awake() {
  scenName = engine::SceneManager::GetActiveScene().name();
}

// The window reacts to the first tap at once instead of waiting out the timer. With the 0.5 s
// default, taps at 0 s and 0.3 s toggle the window and then use the item, while taps at 0 s and
// 0.8 s toggle it twice.
void ClickItem::OnPointerClick(engine::ui::PointerEventData&) {
  if (CompareTag("Item")) isDoubleClick = false;
  // The move a use starts reads and clears the shared flag at once; this click stays a double
  // click all the same, so it never toggles the window.
  bool used = false;
  if (!timer_.isDone()) {
    isDoubleClick = true;
    StopCoroutine(timer_);
    timer_ = {};
    used = true;
    UseItem();
  } else {
    timer_ = StartCoroutine(SingleClickTimer());
  }
  if (!used && !isDoubleClick) openItemInfo();
}

// Has no work after the wait: that the routine is still running is what marks the next tap as the
// second one.
engine::Routine ClickItem::SingleClickTimer() {
  co_await engine::WaitForSeconds{clickTimeout};
}

// Does nothing while the item cools down. Otherwise the view goes up as "OnItemUse", and an
// ancestor such as ClickEquipGroup decides where it moves.
void ClickItem::UseItem() {
  if (const auto* cooldown = GetComponent<CooldownItem>(); cooldown && cooldown->IsCooling())
    return;
  if (auto* view = GetComponent<DadItem>()) gameObject().SendMessageUpwards("OnItemUse", view);
}

// Returns the named object even when it has no Button, and null when the window or the name is not
// found.
engine::GameObject* ClickItem::WireButton(const char* name, void (ClickItem::*action)()) {
  engine::GameObject* window = iteminfo.get();
  engine::GameObject* holder = window ? FindDescendant(*window, name) : nullptr;
  auto* button = holder ? holder->GetComponent<engine::ui::Button>() : nullptr;
  if (!button) return holder;
  // The window is shared by the item views, so listeners of the view opened before must go;
  // otherwise one press would trade that item too.
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener(*this, [this, action](const engine::Arg&) {
    (this->*action)();
    closeWindowInfo();
  });
  return holder;
}

void ClickItem::openItemInfo() {
  // Read again from the view on each opening, because the trade methods later send this record.
  if (auto* view = GetComponent<DadItem>()) item = view->item;
  engine::GameObject* window = iteminfo.get();
  if (!window) return;
  engine::GameObject* buy = FindDescendant(*window, "Buy");
  engine::GameObject* sell = FindDescendant(*window, "Sell");
  // "Vendor" is tested first, so a scene name holding both words counts as a vendor screen.
  if (scenName.find("Vendor") != std::string::npos) {
    WireButton("Buy", &ClickItem::BuyItemFroimItemInfo);
    if (buy) buy->SetActive(true);
    if (sell) sell->SetActive(false);
  } else if (scenName.find("Inventory") != std::string::npos) {
    buyButton = WireButton("Sell", &ClickItem::SellItemFroimItemInfo);
    engine::Transform* parent = transform().parent();
    // A view lying in a worn slot gets no Sell button; it has to be taken off first.
    const bool worn = parent && parent->gameObject().CompareTag("EquipCell");
    if (sell) sell->SetActive(!worn);
    if (buy) buy->SetActive(false);
  } else {
    if (buy) buy->SetActive(false);
    if (sell) sell->SetActive(false);
  }
  // An open window is only hidden, even if it was showing another item; the next tap then shows
  // this one.
  if (window->activeSelf()) {
    window->SetActive(false);
    return;
  }
  window->SetActive(true);
  if (auto* info = window->GetComponent<ItemInfoWindow>()) {
    auto* picture = GetComponent<engine::ui::Image>();
    info->SetItemInfo(item, picture ? picture->sprite : engine::SpriteRef{});
  }
}

void ClickItem::SpawnEffect(const engine::Ref<engine::GameObject>& effect) {
  engine::GameObject* tmpl = effect.get();
  engine::Transform* parent = transform().parent();
  if (!tmpl || !parent) return;
  // Under the view's canvas root so it outlives a view removed at once (a sale).
  engine::Transform* root = parent;
  while (root->parent()) root = root->parent();
  engine::GameObject& vfx = engine::Instantiate(*tmpl, root);
  // The effect hangs under the root, not under the view, so it needs the view's position copied.
  vfx.transform().SetPosition(transform().position());
  vfx.SetActive(true);
  if (auto* canvas = vfx.GetComponent<engine::ui::Canvas>()) {
    canvas->overrideSorting = true;
    canvas->sortingOrder = 1000;
  }
  engine::Object::Destroy(vfx, 2.0f);
}

// Gives null when the hero can pay, otherwise the message to show. A price equal to the money held
// passes: 100 gold buys an item for 100. With 50 crystals and a crystal price of 60 the first test
// fails and the second returns NOT_ENOUGH_CRYSTALS, which is also the answer for a currency that
// is neither gold nor crystals.
const char* PurchaseRefusal(const Item& item, const VelmoraCharacter& hero) {
  if (item.currencyType == CurrencyType::CRYSTAL && hero.crystals >= item.buy_price) return nullptr;
  if (item.currencyType != CurrencyType::GOLD) return SysMsg::NOT_ENOUGH_CRYSTALS;
  if (hero.goldCount < item.buy_price) return SysMsg::NOT_ENOUGH_GOLD;
  return nullptr;
}

// Checks the money against the local hero record first, so a purchase the hero can't pay for costs
// no request. The answer about the bag then continues in BuyItem.
void ClickItem::BuyItemFroimItemInfo() {
  const auto& hero = state::MainController::character;
  if (!item || !hero) return;
  if (const char* refusal = PurchaseRefusal(*item, *hero)) return SystemMsg(refusal);
  auto* api = APIManager::Find();
  if (!api) return;
  StartCoroutine(api->isInventoryFull([this](bool full) { BuyItem(full); }));
}

void ClickItem::BuyItem(bool IsFull) {
  if (IsFull) return SystemMsg(SysMsg::FULL_INVENTORY);
  auto* api = APIManager::Find();
  if (!item || !api) return;
  // The request belongs to the API object, so it finishes even when this view goes away.
  api->StartCoroutine(api->BuySellItem(Encode(*item), true));
  // Plays as soon as the request is started, without waiting for its result.
  SpawnEffect(ButVFX);
}

// The order matters: the record is encoded and the effect placed while the view still has its
// parent and position, and the cell is emptied last.
void ClickItem::SellItemFroimItemInfo() {
  auto* api = APIManager::Find();
  if (!item || !api) return;
  api->StartCoroutine(api->BuySellItem(Encode(*item), false));
  SpawnEffect(SellVFX);
  if (auto* parent = transform().parent())
    if (auto* cell = parent->gameObject().GetComponent<DadCell>()) cell->RemoveItem();
}

void ClickItem::closeWindowInfo() {
  if (iteminfo) iteminfo->SetActive(false);
}

void ClickItem::SystemMsg(const std::string& msg) {
  if (SystemMsgWindow) SystemMsgWindow->ShowMessage(msg);
}

void ClickItem::Reflect(engine::TypeBuilder& t) {
  t.Field("iteminfo", &ClickItem::iteminfo)
      .Field("SystemMsgWindow", &ClickItem::SystemMsgWindow)
      .Field("SellVFX", &ClickItem::SellVFX)
      .Field("ButVFX", &ClickItem::ButVFX);
  t.Method("UseItem", &ClickItem::UseItem)
      .Method("BuyItemFroimItemInfo", &ClickItem::BuyItemFroimItemInfo)
      .Method("SellItemFroimItemInfo", &ClickItem::SellItemFroimItemInfo)
      .Method("closeWindowInfo", &ClickItem::closeWindowInfo);
}

// Green when the hero's level reaches the item's, red when it is lower or there is no hero. A
// level 10 hero sees 10 in green and 11 in red.
void ItemLevel::SetItemLevel(int lvl) {
  SetLvlvText(lvl);
  const auto& hero = state::MainController::character;
  if (lvlText)
    lvlText->color = hero && hero->lvl >= lvl ? engine::Color::FromBytes(0x6F, 0xC2, 0x5A)
                                              : engine::Color::FromBytes(0xD0, 0x4A, 0x3A);
}

void ItemLevel::ShowItemLvl(bool condition) {
  if (itemLVL) itemLVL->SetActive(condition);
}

void ItemLevel::SetLvlvText(int lvl) {
  if (lvlText) lvlText->text = std::to_string(lvl);
}

void ItemLevel::SetItemLevelObj(engine::GameObject* lvlObj) {
  itemLVL = lvlObj;
  lvlText = lvlObj ? lvlObj->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
}

// Reads the level label, and the whole text must be a number: "12" gives 12, while "12g", an empty
// label or a number too large for int gives 0.
int ItemLevel::GetPrice() const {
  if (!lvlText) return 0;
  const std::string& s = lvlText->text;
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() ? value : 0;
}

void ItemLevel::Reflect(engine::TypeBuilder& t) {
  t.Field("itemLVL", &ItemLevel::itemLVL).Field("lvlText", &ItemLevel::lvlText);
}

}  // namespace velmora
