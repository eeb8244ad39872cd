#pragma once
// ChestRewards: the window of what an opened chest gave: the chest's picture, the gold and
// crystal amounts, an entry per item and consumable.
#include <vector>

#include "client/net/Records.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace velmora {

class ChestRewards : public engine::Component {
 public:
  std::vector<engine::SpriteRef> ChestsIcons;  // index = quality value
  engine::Ref<engine::ui::Image> ChestIcon;
  engine::Ref<engine::ui::Text> GoldCount, CrystalsCount;
  engine::Ref<engine::GameObject> ItemTemplate, ConsumableTemplate, content;

  void SetUp(QualityType quality, const List<Ptr<Reward>>& rewards);
  void ClearContent();
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
