#pragma once
// EmaiItem: one reward of the open letter. A tap collects every reward of its kind; items wait
// for room in the bag. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "protocol/Records.h"

namespace velmora {

class SystemMessage;

class EmaiItem : public engine::Component {
 public:
  Ptr<GameEmail> Email;
  velmora::DropType DropType = velmora::DropType::ITEM;
  engine::Ref<engine::ui::Image> MainIcon;
  engine::Ref<engine::ui::Image> GoldIcon;
  engine::Ref<engine::ui::Image> CrystalIcon;
  engine::Ref<engine::GameObject> Count;
  engine::Ref<engine::GameObject> VFX;
  engine::Ref<SystemMessage> SysMessageWindow;

  void SetUp(const Ptr<EmailReward>& reward);
  void CheckInventory();
  void CheckInventoryHandler(bool inventoryFull);
  void DelateReward(velmora::DropType type);
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
