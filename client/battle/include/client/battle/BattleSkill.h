#pragma once
// BattleSkill: one skill button of the battle screen (under its SkillContent). It shows the
// skill's picture, its mana cost and the rounds of cooldown left, locks while a silence forbids
// the skill's damage type, and on a press picks the skill for the round when the round is open,
// the cooldown is over, the mana suffices and fewer than `countSkillsForUse` skills are picked.
// The stored preference "SkillsCount" counts the skills picked this round. Hints ("Only 2 skills
// per round.", "Not enough mana.") float over the player's log, one per second for all buttons.
// Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class BattleController;

class BattleSkill : public engine::Component {
 public:
  Ptr<velmora::Skill> Skill;
  engine::Ref<engine::ui::Image> Icon;
  engine::Ref<engine::ui::Image> CdImage;
  engine::Ref<engine::ui::Text> CdText;
  engine::Ref<engine::ui::Text> MPCost;
  engine::Ref<BattleController> BatlleController;
  bool IsLocked = false;
  bool IsAlreadyUsed = false;
  engine::Ref<engine::ui::Image> Silence;

  void SetSkill(Ptr<velmora::Skill> skill, BattleController* screen);
  void UpdateCd(const Ptr<velmora::Skill>& skill);
  // The button press.
  void UseSkill();
  bool CheckManacost(const velmora::Skill& skill);
  engine::Routine Message(std::string text);
  void Lock(bool locked);

  // True while a hint is on screen (shared by every button).
  static bool HintShown();
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
