/*
 * Shows one active effect as an icon with its remaining duration, stack count and shield size.
 * SetBuff fills the whole icon from a skill record and ends by calling UpdateCd, which can also be
 * called alone to refresh just the duration. Widgets that are not set are skipped.
 */
#include "client/battle/Buff.h"

#include <string>

#include "client/battle/BattleController.h"
#include "client/character/SkillTooltip.h"
#include "client/presentation/AssetsStorage.h"
#include "engine/core/GameObject.h"

namespace velmora {

namespace {

void ShowObject(engine::GameObject* o, bool on) {
  if (o != nullptr) o->SetActive(on);
}
void ShowObject(engine::Component* c, bool on) {
  if (c != nullptr) c->gameObject().SetActive(on);
}
void SetText(engine::GameObject* holder, const std::string& text) {
  if (holder == nullptr) return;
  if (auto* t = holder->GetComponentInChildren<engine::ui::Text>(true)) t->text = text;
}

}  // namespace

void Buff::SetBuff(Ptr<velmora::Skill> skill, BattleController* screen) {
  if (!skill) return;
  Skill = skill;
  if (auto* tip = gameObject().GetComponentInChildren<SkillTooltip>(true)) tip->SetSkill(skill);
  // The size check guards index 1, the frame switched on for debuffs.
  if (skill->type == SkillsType::DEBUFF && FrameList.size() > 1)
    ShowObject(FrameList[1].get(), true);
  ShowObject(CdImage.get(), false);
  ShowObject(CdText.get(), false);
  if (auto* icon = Icon.get(); icon != nullptr && skill->iconId)
    icon->sprite = AssetsStorage::GetSkillImg(std::to_string(*skill->iconId));
  // A null screen keeps the one set before.
  if (screen != nullptr) BatlleController = screen;
  const bool stacked = skill->stack && *skill->stack > 0;
  ShowObject(StackObj.get(), stacked);
  if (stacked) SetText(StackObj.get(), std::to_string(*skill->stack));
  const bool shield = skill->kind == SkillsKind::SHIELD;
  ShowObject(ShieldSize.get(), shield);
  // A shield without a power value gets an empty text, so no number from an earlier skill remains.
  if (shield) SetText(ShieldSize.get(), skill->power ? std::to_string(*skill->power) : "");
  UpdateCd(*skill);
}

// Works from duration, not cooldown: 2 of 4 left fills half the overlay, and a zero maximum fills
// it whole. A duration of 0 hides both the overlay and the number.
void Buff::UpdateCd(const velmora::Skill& skill) {
  const bool lasting = skill.duration != 0;
  ShowObject(CdImage.get(), lasting);
  ShowObject(CdText.get(), lasting);
  if (!lasting) return;
  if (auto* number = CdText.get()) number->text = std::to_string(skill.duration);
  if (auto* overlay = CdImage.get())
    overlay->fillAmount =
        skill.maxDuration != 0 ? static_cast<float>(skill.duration) / skill.maxDuration : 1.f;
}

void Buff::Reflect(engine::TypeBuilder& t) {
  t.Field("Icon", &Buff::Icon)
      .Field("CdImage", &Buff::CdImage)
      .Field("CdText", &Buff::CdText)
      .Field("StackObj", &Buff::StackObj)
      .Field("ShieldSize", &Buff::ShieldSize)
      .Field("FrameList", &Buff::FrameList)
      .Field("BatlleController", &Buff::BatlleController);
}

}  // namespace velmora
