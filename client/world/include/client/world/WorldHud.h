#pragma once
// WorldHud: the hero's bar on the world screen (portrait, name, level, health and mana, gold and
// crystals), re-read from MainController::character every frame. Before the character arrives
// the bar shows its scene texts. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace velmora {

class WorldHud : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> Portrait;
  engine::Ref<engine::ui::Text> Name;
  engine::Ref<engine::ui::Text> Level;
  engine::Ref<engine::ui::Slider> HP;
  engine::Ref<engine::ui::Text> HPText;
  engine::Ref<engine::ui::Slider> MP;
  engine::Ref<engine::ui::Text> MPText;
  engine::Ref<engine::ui::Text> Gold;
  engine::Ref<engine::ui::Text> Crystals;

  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  int shownAvatar_ = -1;
};

}  // namespace velmora
