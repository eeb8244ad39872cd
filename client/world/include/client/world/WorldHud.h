#pragma once
// WorldHud: the purse on the world screen's hero bar (gold and crystals), re-read from
// MainController::character every frame; the bar's portrait, name, level and bars are the hero
// panel's (AvaScript). Before the character arrives the bar shows its scene texts. Main thread
// only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace velmora {

class WorldHud : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Gold;
  engine::Ref<engine::ui::Text> Crystals;

  void Update() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
