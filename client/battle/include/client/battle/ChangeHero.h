#pragma once
// ChangeHero: one teammate entry of the teammate picker (AliasPanel): portrait, health bar and
// name. A dead teammate cannot be picked; picking a living one makes the battle screen watch it.
// Main thread only.
#include "engine/core/Component.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "protocol/Records.h"

namespace velmora {

class BattleController;

class ChangeHero : public engine::Component {
 public:
  Ptr<VelmoraCharacter> character;
  engine::Ref<engine::GameObject> Avatar;
  engine::Ref<engine::ui::Slider> Health;
  engine::Ref<engine::ui::Text> Name;
  engine::Ref<engine::ui::Toggle> toggle;
  engine::Ref<BattleController> BatlleController;

  void SetUp(Ptr<VelmoraCharacter> member);
  // The picker toggle's handler.
  void SetTarget(bool on);

  static void Reflect(engine::TypeBuilder& t);

 private:
  bool avatarLoaded_ = false;
};

}  // namespace velmora
