#pragma once
// Buff: one effect icon of a fighter (under BuffContent for the player, EnemyBuffContent for the
// enemy): the effect's picture, its remaining duration, its stack count, a shield's strength,
// and the debuff frame (entry 1 of FrameList). Refreshed from the server's `buffs` each round.
// Main thread only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class BattleController;

class Buff : public engine::Component {
 public:
  Ptr<velmora::Skill> Skill;
  engine::Ref<engine::ui::Image> Icon;
  engine::Ref<engine::ui::Image> CdImage;
  engine::Ref<engine::ui::Text> CdText;
  engine::Ref<engine::GameObject> StackObj;
  engine::Ref<engine::GameObject> ShieldSize;
  std::vector<engine::Ref<engine::ui::Image>> FrameList;
  engine::Ref<BattleController> BatlleController;

  // Sets up or refreshes the icon; a null screen keeps the one remembered.
  void SetBuff(Ptr<velmora::Skill> skill, BattleController* screen);
  void UpdateCd(const velmora::Skill& skill);

  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
