/*
 * Shows one reward of a letter and lets the player claim it. SetUp picks the icon and count by
 * reward type. CheckInventory claims gold, crystals and consumables directly, but for an item
 * first asks whether the inventory is full. Either way a claim ends in DelateReward, which removes
 * the reward from the shared letter and destroys this entry.
 */
#include "client/social/EmaiItem.h"

#include <algorithm>

#include "client/core/SystemMessage.h"
#include "client/net/APIManager.h"
#include "client/presentation/AssetsStorage.h"
#include "client/social/EmaiButton.h"
#include "client/social/EmailScript.h"
#include "client/social/SocialUi.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"

namespace velmora {

void EmaiItem::Reflect(engine::TypeBuilder& t) {
  t.Field("MainIcon", &EmaiItem::MainIcon)
      .Field("GoldIcon", &EmaiItem::GoldIcon)
      .Field("CrystalIcon", &EmaiItem::CrystalIcon)
      .Field("Count", &EmaiItem::Count)
      .Field("VFX", &EmaiItem::VFX)
      .Field("SysMessageWindow", &EmaiItem::SysMessageWindow)
      .Method("CheckInventory", &EmaiItem::CheckInventory);
}

namespace {

void SetIcon(const engine::Ref<engine::ui::Image>& icon, engine::SpriteRef sprite) {
  // An empty sprite leaves the present icon in place.
  if (engine::ui::Image* image = icon.get(); image && sprite) image->sprite = sprite;
}

void SetCount(const engine::Ref<engine::GameObject>& count, int value) {
  engine::GameObject* o = count.get();
  if (o == nullptr) return;
  if (auto* text = o->GetComponentInChildren<engine::ui::Text>(true))
    text->text = std::to_string(value);
}

}  // namespace

void EmaiItem::SetUp(const Ptr<EmailReward>& reward) {
  if (!reward) return;
  DropType = reward->type;
  // Gold and crystal have no sprite lookup; their picture is taken from the GoldIcon and
  // CrystalIcon images.
  const auto fromIcon = [](const engine::Ref<engine::ui::Image>& i) {
    const engine::ui::Image* image = i.get();
    return image ? image->sprite : engine::SpriteRef{};
  };
  switch (reward->type) {
    case DropType::ITEM:
      if (reward->item)
        SetIcon(MainIcon, AssetsStorage::GetItemSprite(std::to_string(reward->item->base_item_id)));
      // Items are shown without a number, so this case returns before SetCount.
      social::Show(Count, false);
      return;
    case DropType::GOLD:
      SetIcon(MainIcon, fromIcon(GoldIcon));
      break;
    case DropType::CRYSTAL:
      SetIcon(MainIcon, fromIcon(CrystalIcon));
      break;
    case DropType::CONSUMABLES:
      if (reward->consumables)
        SetIcon(MainIcon,
                AssetsStorage::GetItemSprite(std::to_string(reward->consumables->iconId)));
      break;
    default:
      return;
  }
  SetCount(Count, reward->count);
}

void EmaiItem::CheckInventory() {
  APIManager* api = APIManager::Find();
  if (api == nullptr || !Email) return;
  if (DropType == DropType::ITEM) {
    StartCoroutine(api->isInventoryFull([this](bool full) { CheckInventoryHandler(full); }));
    return;
  }
  // Started on the API manager, not on this object, because DelateReward destroys this object
  // straight away. The entry disappears without waiting for the answer.
  api->StartCoroutine(api->GetItemEmail(Email->id, DropType));
  DelateReward(DropType);
}

void EmaiItem::CheckInventoryHandler(bool inventoryFull) {
  if (inventoryFull) {
    engine::log::Info("Inventory Full show message");
    if (!SysMessageWindow.get())  // a reward made from its prefab takes the screen's window
      if (auto* screen = engine::GameObject::FindObjectOfType<EmailScript>())
        SysMessageWindow = screen->SysMessageWindow;
    if (SystemMessage* box = SysMessageWindow.get()) {
      box->gameObject().SetActive(true);
      box->ShowMessage("Inventory  is full. Free up inventory and try again.");
    }
    return;
  }
  APIManager* api = APIManager::Find();
  // Checked again because this runs later, when the inventory answer arrives.
  if (api == nullptr || !Email) return;
  api->StartCoroutine(api->GetItemEmail(Email->id, DropType::ITEM));
  DelateReward(DropType::ITEM);
}

// Erases by type, matching the claim, which is sent with the letter id and type: a list of GOLD,
// GOLD, ITEM becomes just ITEM. Null entries stay. The parameter type carries its namespace
// because the member DropType hides the enum's name.
void EmaiItem::DelateReward(velmora::DropType type) {
  if (Email && Email->emailRewards)
    std::erase_if(*Email->emailRewards,
                  [type](const Ptr<EmailReward>& r) { return r && r->type == type; });
  // Has to come before Destroy, since the effect takes its parent and position from this object.
  PlayEffect(VFX, gameObject());
  engine::Object::Destroy(gameObject());
}

}  // namespace velmora
