#include "client/inventory/ClickItem.h"

#include <charconv>

#include "client/core/SystemMessage.h"
#include "client/inventory/DadItem.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"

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
  if (auto* view = GetComponent<DadItem>()) gameObject().SendMessageUpwards("OnItemUse", view);
}

void ClickItem::openItemInfo() {
  if (auto* view = GetComponent<DadItem>()) item = view->item;
  // The item window itself belongs to the item-window screen work; toggled here when present.
  if (iteminfo) iteminfo->SetActive(!iteminfo->activeSelf());
}

void ClickItem::Reflect(engine::TypeBuilder& t) {
  t.Field("iteminfo", &ClickItem::iteminfo).Field("SystemMsgWindow", &ClickItem::SystemMsgWindow);
  t.Method("UseItem", &ClickItem::UseItem);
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
