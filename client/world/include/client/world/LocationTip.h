#pragma once
// LocationTip: the small window naming the location under a held finger.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class LocationTip : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Title;

  void SetUp(const WorldTileInfo& tile);
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
