/*
 * Makes the battle client's component classes known to the engine's ComponentRegistry in a single
 * call: the battle screen with its helpers, the boss registration button, and the result and arena
 * widgets.
 */
#include "client/battle/BattleComponents.h"

#include "client/battle/BattlRegistrationButton.h"
#include "client/battle/BattleController.h"
#include "client/battle/BattleFlowWidgets.h"
#include "client/battle/BattleKeys.h"
#include "client/battle/BattleLoader.h"
#include "client/battle/BattleQuickSlots.h"
#include "client/battle/BattleSkill.h"
#include "client/battle/Buff.h"
#include "client/battle/ChangeHero.h"
#include "client/battle/EffectPosition.h"
#include "client/battle/FigureFrames.h"
#include "client/battle/FloatingText.h"
#include "client/battle/MagicBall.h"
#include "client/battle/ResourceSprite.h"
#include "client/battle/TeamIconPanel.h"
#include "engine/core/Registry.h"

namespace velmora {

// A new battle component needs its header included above and a line here. Register takes the class
// as a template argument, so the full definition has to be visible.
void RegisterBattleComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<BattleLoader>();
  ComponentRegistry::Register<BattleController>();
  ComponentRegistry::Register<BattleKeys>();
  ComponentRegistry::Register<BattleQuickSlots>();
  ComponentRegistry::Register<BattleSkill>();
  ComponentRegistry::Register<Buff>();
  ComponentRegistry::Register<ChangeHero>();
  ComponentRegistry::Register<TeamIconPanel>();
  // The two figure kinds are registered rather than their base FigureFrames, which declares no
  // Reflect. They must stay distinct types, because BattleController::SetUpSkin looks for
  // MonsterFigure to choose the animator and the scale.
  ComponentRegistry::Register<CharacterSprite>();
  ComponentRegistry::Register<MonsterFigure>();
  ComponentRegistry::Register<EffectPosition>();
  ComponentRegistry::Register<MagicBall>();
  ComponentRegistry::Register<FloatingText>();
  ComponentRegistry::Register<ResourceSprite>();
  ComponentRegistry::Register<BattlRegistrationButton>();
  ComponentRegistry::Register<CloseStartBattle>();
  // The classes from here down come from BattleFlowWidgets.h.
  ComponentRegistry::Register<DropScript>();
  ComponentRegistry::Register<BattleResultInfo>();
  ComponentRegistry::Register<BattleResultScript>();
  ComponentRegistry::Register<PlayerInfo>();
  ComponentRegistry::Register<TeamInfo>();
  ComponentRegistry::Register<ArenaController>();
  ComponentRegistry::Register<ArenaRating>();
  ComponentRegistry::Register<ArenaRatingPanel>();
}

}  // namespace velmora
