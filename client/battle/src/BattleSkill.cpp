/*
 * Drives one skill button in battle: SetSkill binds it to a skill and the battle screen, UpdateCd
 * redraws the cooldown and frees the button for another use, and UseSkill runs the checks before
 * passing the skill to the screen. The number of skills picked is kept in PlayerPrefs under
 * "SkillsCount", so it is not held by any one button. Refusals for mana or for the round's limit
 * start the Message coroutine, whose handle is shared so that hints do not overlap.
 */
#include "client/battle/BattleSkill.h"

#include <string>

#include "client/battle/BattleController.h"
#include "client/character/SkillTooltip.h"
#include "client/core/MainController.h"
#include "client/presentation/AssetsStorage.h"
#include "client/state/Configuration.h"
#include "engine/core/GameObject.h"
#include "engine/storage/PlayerPrefs.h"

namespace velmora {

namespace {

// The running hint, shared by every button: at most one hint is on screen at a time.
engine::Coroutine& HintRoutine() {
  static engine::Coroutine hint;
  return hint;
}

void ShowObject(engine::Component* c, bool on) {
  if (c != nullptr) c->gameObject().SetActive(on);
}

std::string PerRoundHint() {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) about replacing inside the text.
  return std::string("Only ") + std::to_string(Configuration::countSkillsForUse) +
         " skills per round.";
}

}  // namespace

bool BattleSkill::HintShown() {
  return !HintRoutine().isDone();
}

void BattleSkill::SetSkill(Ptr<velmora::Skill> skill, BattleController* screen) {
  ShowObject(CdImage.get(), false);
  ShowObject(CdText.get(), false);
  // A null skill leaves the old cost and icon on the button, but Skill still becomes null below,
  // which makes UseSkill return at once.
  if (skill) {
    if (auto* cost = MPCost.get()) cost->text = "MP: " + std::to_string(skill->manaCost);
    if (auto* icon = Icon.get(); icon != nullptr && skill->iconId)
      icon->sprite = AssetsStorage::GetSkillImg(std::to_string(*skill->iconId));
  }
  Skill = skill;
  BatlleController = screen;
  if (auto* tip = gameObject().GetComponentInChildren<SkillTooltip>(true)) tip->SetSkill(skill);
  // Must come after the cooldown objects were hidden above, since it shows them again when the
  // skill is still cooling.
  UpdateCd(skill);
}

void BattleSkill::UpdateCd(const Ptr<velmora::Skill>& skill) {
  if (!skill) return;
  Skill = skill;
  // Cleared on each update with a real skill, whether or not it is cooling; UseSkill then relies
  // on the cooldown check alone to refuse a cooling skill.
  IsAlreadyUsed = false;
  const bool cooling = skill->cooldown != 0;
  ShowObject(CdImage.get(), cooling);
  ShowObject(CdText.get(), cooling);
  if (!cooling) return;
  if (auto* number = CdText.get()) number->text = std::to_string(skill->cooldown);
  // The overlay covers the share of the cooldown still left: 1 of 4 rounds gives 0.25. A zero
  // maximum would divide by zero, so it gives a full overlay instead.
  if (auto* overlay = CdImage.get())
    overlay->fillAmount =
        skill->maxCooldown != 0 ? static_cast<float>(skill->cooldown) / skill->maxCooldown : 1.f;
}

void BattleSkill::UseSkill() {
  BattleController* screen = BatlleController.get();
  if (!Skill || screen == nullptr) return;
  const int count = engine::PlayerPrefs::GetInt("SkillsCount", 0);
  // Only shows the hint and does not return; the refusal itself comes from the count check further
  // down.
  if (count == Configuration::countSkillsForUse && HintRoutine().isDone())
    HintRoutine() = StartCoroutine(Message(PerRoundHint()));
  if (Skill->cooldown != 0) return;
  if (!CheckManacost(*Skill)) return;
  engine::GameObject* ready = screen->readyButton.get();
  if (ready == nullptr || !ready->activeInHierarchy()) return;
  if (count > Configuration::countSkillsForUse - 1) return;
  if (IsAlreadyUsed || IsLocked) return;
  // Draws a full cooldown at once from maxCooldown and leaves Skill->cooldown untouched; the next
  // UpdateCd redraws from the record.
  ShowObject(CdImage.get(), true);
  ShowObject(CdText.get(), true);
  if (auto* overlay = CdImage.get()) overlay->fillAmount = 1;
  if (auto* number = CdText.get()) number->text = std::to_string(Skill->maxCooldown);
  screen->UseSkill(Skill);
  IsAlreadyUsed = true;
  engine::PlayerPrefs::SetInt("SkillsCount", count + 1);
}

// Mana is reserved by the skills already picked: with 50 MP and picks costing 20 and 15, 15 is
// left, so a cost of 15 passes and 16 fails. With no character it also fails and shows the hint.
bool BattleSkill::CheckManacost(const velmora::Skill& skill) {
  BattleController* screen = BatlleController.get();
  const auto& character = MainController::character;
  int picked = 0;
  if (screen != nullptr)
    for (const auto& s : screen->usedSkillList)
      if (s) picked += s->manaCost;
  if (character && character->MP - picked >= skill.manaCost) return true;
  if (HintRoutine().isDone()) HintRoutine() = StartCoroutine(Message("Not enough mana."));
  return false;
}

// The text is taken by value so that the coroutine owns its copy. The one second wait keeps the
// routine unfinished, which is what holds back further hints.
engine::Routine BattleSkill::Message(std::string text) {
  if (BattleController* screen = BatlleController.get())
    screen->ShowText(screen->PlayerLogObj.get(), text, {0, 0, 0});
  co_await engine::WaitForSeconds{1.f};
}

void BattleSkill::Lock(bool locked) {
  IsLocked = locked;
  ShowObject(Silence.get(), locked);
}

void BattleSkill::Reflect(engine::TypeBuilder& t) {
  t.Field("Icon", &BattleSkill::Icon)
      .Field("CdImage", &BattleSkill::CdImage)
      .Field("CdText", &BattleSkill::CdText)
      .Field("MPCost", &BattleSkill::MPCost)
      .Field("BatlleController", &BattleSkill::BatlleController)
      .Field("Silence", &BattleSkill::Silence);
  t.Method("UseSkill", &BattleSkill::UseSkill);
}

}  // namespace velmora
