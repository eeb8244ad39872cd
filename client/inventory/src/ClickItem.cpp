#include "client/inventory/ClickItem.h"

#include <charconv>

#include "client/core/SysMsg.h"
#include "client/core/SystemMessage.h"
#include "client/inventory/CooldownItem.h"
#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/net/APIManager.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "protocol/Json.h"

namespace velmora {

float ClickItem::clickTimeout = 0.5f;
bool ClickItem::isDoubleClick = false;

void ClickItem::Awake() {
  scenName = engine::SceneManager::GetActiveScene().name();
}

void ClickItem::OnPointerClick(engine::ui::PointerEventData&) {
  if (CompareTag("Item")) isDoubleClick = false;
  if (!timer_.isDone()) {
    isDoubleClick = true;
    StopCoroutine(timer_);
    timer_ = {};
    UseItem();
  } else {
    timer_ = StartCoroutine(SingleClickTimer());
  }
  if (!isDoubleClick) openItemInfo();
}

engine::Routine ClickItem::SingleClickTimer() {
  co_await engine::WaitForSeconds{clickTimeout};
}

void ClickItem::UseItem() {
  if (const auto* cooldown = GetComponent<CooldownItem>(); cooldown && cooldown->IsCooling())
    return;
  if (auto* view = GetComponent<DadItem>()) gameObject().SendMessageUpwards("OnItemUse", view);
}

void ClickItem::openItemInfo() {
  if (auto* view = GetComponent<DadItem>()) item = view->item;
  // The item window itself belongs to the item-window screen work; toggled here when present.
  if (iteminfo) iteminfo->SetActive(!iteminfo->activeSelf());
}

const char* PurchaseRefusal(const Item& item, const VelmoraCharacter& hero) {
  if (item.currencyType == CurrencyType::CRYSTAL && hero.crystals >= item.buy_price) return nullptr;
  if (item.currencyType != CurrencyType::GOLD) return SysMsg::NOT_ENOUGH_CRYSTALS;
  if (hero.goldCount < item.buy_price) return SysMsg::NOT_ENOUGH_GOLD;
  return nullptr;
}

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
}

void ClickItem::SellItemFroimItemInfo() {
  auto* api = APIManager::Find();
  if (!item || !api) return;
  api->StartCoroutine(api->BuySellItem(Encode(*item), false));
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
  t.Field("iteminfo", &ClickItem::iteminfo).Field("SystemMsgWindow", &ClickItem::SystemMsgWindow);
  t.Method("UseItem", &ClickItem::UseItem)
      .Method("BuyItemFroimItemInfo", &ClickItem::BuyItemFroimItemInfo)
      .Method("SellItemFroimItemInfo", &ClickItem::SellItemFroimItemInfo)
      .Method("closeWindowInfo", &ClickItem::closeWindowInfo);
}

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
