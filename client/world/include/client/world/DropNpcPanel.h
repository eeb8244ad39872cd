#pragma once
// One monster of a hunting location's drop list: its avatar, its money drop (amount and chance)
// and one tile per item or consumable it can drop (DropItem / DropConsumables tiles, a tap on an
// item opens the item window), in the server's order. Main thread only.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

// A drop chance as shown: the shortest decimal form followed by "%".
std::string DropChanceText(double percent);

class DropNpcPanel : public engine::Component {
 public:
  List<Ptr<Drop>> DropList;
  std::int64_t npc_id = 0;
  engine::Ref<engine::GameObject> ItemIfoWindow;
  engine::Ref<engine::GameObject> DropItemTemplate, DropConsumablesTemplate;
  engine::Ref<engine::GameObject> DropItemsContent;  // this object when unset
  engine::Ref<engine::GameObject> NpcSprite;         // holder of the monster's avatar
  engine::Ref<engine::ui::Text> GoldCount, GoldChance;

  void SetDropItems(const List<Ptr<Drop>>& drops);
  // The monster's avatar under NpcSprite, at its origin, filling the holder.
  void SetNpcSprite(int avatarId);
  void OnDisable() override;  // the list builds new panels each time it opens
  static void Reflect(engine::TypeBuilder& t);

 private:
  void AddTile(const Drop& drop);
};

}  // namespace velmora
