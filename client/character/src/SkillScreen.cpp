/*
 * Runs the skill screen: choosing a branch, listing its skills in cells, and learning or upgrading
 * them. A BranchScript toggle opens the ResetBranch window to confirm a change, and
 * GetBranchSkills places the server's skills into SkillInfo cells. A cell passes its skill to the
 * SetSkillInfo window, whose learn button calls back into that same cell through SkillObj. The
 * cell sends the request and refreshes both itself and the window from the answer. The hero in
 * MainController::character and the stored branch preference are shared by these classes.
 */
#include "client/character/SkillScreen.h"

#include "client/character/SkillTexts.h"
#include "client/core/MainController.h"
#include "client/core/SysMsg.h"
#include "client/net/APIManager.h"
#include "client/presentation/AssetsStorage.h"
#include "client/state/Preferences.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/storage/PlayerPrefs.h"

namespace velmora {
namespace {

void SetText(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
  if (engine::ui::Text* t = label.get()) t->text = text;
}

std::string Number(const std::optional<std::int32_t>& v) {
  return v ? std::to_string(*v) : std::string();
}

// The row object (the label's parent) shown or hidden.
void Row(const engine::Ref<engine::ui::Text>& label, bool shown) {
  if (engine::ui::Text* t = label.get())
    if (engine::Transform* row = t->transform().parent()) row->gameObject().SetActive(shown);
}

// 0 stands both for a hero without a branch and for no hero at all; callers that must tell them
// apart look at the hero themselves.
int HeroBranch() {
  const auto& hero = MainController::character;
  return hero ? hero->skillsBranch : 0;
}

// When no sprite is found the image keeps the one it had.
void SetIcon(const engine::Ref<engine::ui::Image>& icon, const Skill& s) {
  if (engine::ui::Image* image = icon.get())
    if (auto sprite =
            AssetsStorage::GetSkillImg(s.iconId ? std::to_string(*s.iconId) : std::string()))
      image->sprite = sprite;
}

}  // namespace

// The account id is part of the key, so accounts on one device keep separate choices.
// SkillCotroller, ResetBranch and BranchScript must all build the key here, or they would miss
// each other's value.
std::string BranchPreferenceKey() {
  const auto& hero = MainController::character;
  return std::string(prefs::kBranchPrefix) + (hero ? hero->accountId.value_or("") : "");
}

// ---- SkillCotroller ----

void SkillCotroller::Reflect(engine::TypeBuilder& t) {
  t.Field("Branches", &SkillCotroller::Branches)
      .Field("SystemMsgWindow", &SkillCotroller::SystemMsgWindow);
}

void SkillCotroller::Start() {
  const auto& hero = MainController::character;
  // The rest is for a hero who has not chosen a branch yet.
  if (!hero || hero->skillsBranch != 0) return;
  // A choice left over from before would make BranchScript::Start mark a toggle for a branch the
  // hero does not have.
  engine::PlayerPrefs::SetString(BranchPreferenceKey(), "");
  if (engine::ui::ToggleGroup* group = Branches.get()) {
    // The group must permit an empty selection here, as no branch is chosen yet.
    // BranchScript::Start forbids it again once a stored choice is found.
    group->allowSwitchOff = true;
    group->SetAllTogglesOff(false);
  }
  if (SystemMessage* m = SystemMsgWindow.get()) {
    m->gameObject().SetActive(true);
    m->ShowMessage(
        "First choice will be free.\n Changing the branch will be available for crystals.");
  }
}

// ---- ResetBranch ----

void ResetBranch::Reflect(engine::TypeBuilder& t) {
  t.Field("BranchId", &ResetBranch::BranchId)
      .Field("Titele", &ResetBranch::Titele)
      .Field("PriceText", &ResetBranch::PriceText)
      .Field("GemIcon", &ResetBranch::GemIcon)
      .Field("BaseCost", &ResetBranch::BaseCost)
      .Field("ToggleName", &ResetBranch::ToggleName)
      .Field("SysMessage", &ResetBranch::SysMessage)
      .Field("PrevToogle", &ResetBranch::PrevToogle)
      .Field("CurrentToogle", &ResetBranch::CurrentToogle);
  t.Method("UpdateBranch", &ResetBranch::UpdateBranch)
      .Method("SetPreviosToggle", &ResetBranch::SetPreviosToggle)
      .Method("DeclineConfiramtion", &ResetBranch::DeclineConfiramtion);
}

// The first choice is free, so the price and the gem are shown only when the hero already has a
// branch. This is read again at each opening.
void ResetBranch::OnEnable() {
  const bool chosen = HeroBranch() != 0;
  SetText(Titele, chosen ? "It will cost you:" : "Apply branch?");
  SetText(PriceText, chosen ? std::to_string(kBranchPrice) + " crystals" : "");
  if (engine::GameObject* gem = GemIcon.get()) gem->SetActive(chosen);
}

void ResetBranch::UpdateBranch() {
  const auto& hero = MainController::character;
  if (!hero) return;
  // Branch 0 passes whatever the balance is, because the first choice costs nothing; any later
  // change needs the full price.
  if (hero->crystals >= kBranchPrice || hero->skillsBranch == 0) {
    // The confirmed toggle becomes the one to return to if a later change is declined.
    PrevToogle = CurrentToogle;
    engine::PlayerPrefs::SetString(BranchPreferenceKey(), std::to_string(BranchId));
    // The window closes now: the request runs on the screen's controller (or the network
    // holder when the screen has none).
    if (APIManager* api = APIManager::Find()) {
      // A coroutine started on this window would depend on an object that is switched off a few
      // lines below, hence the other runner.
      engine::Component* runner = engine::GameObject::FindObjectOfType<SkillCotroller>();
      if (!runner) runner = api;
      runner->StartCoroutine(api->SetUpSkillBranch(BranchId));
    }
    gameObject().SetActive(false);
    return;
  }
  if (SystemMessage* m = SysMessage.get()) {
    m->gameObject().SetActive(true);
    // The message names the missing amount: if the price were 100 and the hero had 70 crystals, it
    // would say 30.
    m->ShowMessage("Not enough crystals: " + std::to_string(kBranchPrice - hero->crystals));
  }
  SetPreviosToggle();
  gameObject().SetActive(false);
}

// Puts the toggles back as they were before the unconfirmed choice. They are set without
// notifying, so that the correction does not count as a new choice and open the confirmation
// again.
void ResetBranch::SetPreviosToggle() {
  if (engine::ui::Toggle* prev = PrevToogle.get()) {
    prev->SetIsOnWithoutNotify(true);
    // If both refer to the same toggle it must stay on, so it is not cleared after being set.
    if (engine::ui::Toggle* current = CurrentToogle.get(); current && current != prev)
      current->SetIsOnWithoutNotify(false);
  } else if (HeroBranch() == 0) {
    if (engine::ui::Toggle* current = CurrentToogle.get()) current->SetIsOnWithoutNotify(false);
  }
}

// ---- SkillInfo (a cell) ----

void SkillInfo::Reflect(engine::TypeBuilder& t) {
  t.Field("SkillInfoWindow", &SkillInfo::SkillInfoWindow)
      .Field("ReqLevel", &SkillInfo::ReqLevel)
      .Field("isActive", &SkillInfo::isActive)
      .Field("canBeUpgraded", &SkillInfo::canBeUpgraded)
      .Field("Icon", &SkillInfo::Icon);
  t.Method("SetSkillInfo", &SkillInfo::SetSkillInfo).Method("LearnSkill", &SkillInfo::LearnSkill);
}

// A null skill empties the cell's data but leaves the old icon in place.
void SkillInfo::SetSkill(const Ptr<Skill>& s) {
  skill = s;
  if (s) SetIcon(Icon, *s);
}

void SkillInfo::SetSkillInfo() {
  velmora::SetSkillInfo* window = SkillInfoWindow.get();
  if (!window || !skill) return;
  // The window must know its cell, since its learn button works on SkillObj. A click on another
  // cell replaces the reference.
  window->SkillObj = engine::Ref<SkillInfo>(this);
  window->SetUpInfo(*skill);
}

// Sends a learn or upgrade request if the gold suffices. The checks run in order: gold first, with
// a message, then canBeUpgraded, which stops without one.
void SkillInfo::LearnSkill() {
  if (!skill) return;
  const auto& hero = MainController::character;
  velmora::SetSkillInfo* window = SkillInfoWindow.get();
  // A skill without a learn cost, or no loaded hero, takes the same path as too little gold.
  if (!skill->learnCost || !hero || hero->goldCount < *skill->learnCost) {
    if (SystemMessage* m = window ? window->SystemMsgWindow.get() : nullptr) {
      m->gameObject().SetActive(true);
      m->ShowMessage(SysMsg::NOT_ENOUGH_GOLD);
    }
    return;
  }
  if (!canBeUpgraded) return;
  APIManager* api = APIManager::Find();
  if (!api) return;
  // Level 1 or more means an upgrade, sent with baseSkillId and false. A skill at level 0 or
  // without a level is learned for the first time, sent with its own id and true.
  const bool upgrade = skill->level && *skill->level >= 1;
  // Blocks a second press until LearnSkillsHandler sets the flag again.
  canBeUpgraded = false;
  StartCoroutine(api->UpgradeSkiil([this](const Ptr<Skill>& s) { LearnSkillsHandler(s); },
                                   upgrade ? skill->baseSkillId : skill->id, !upgrade));
}

// The flag is restored before the null test, so a failed request can be tried again.
void SkillInfo::LearnSkillsHandler(const Ptr<Skill>& learned) {
  canBeUpgraded = true;
  if (!learned) return;
  SetSkill(learned);
  if (velmora::SetSkillInfo* window = SkillInfoWindow.get()) {
    // SetUpInfo switches the effect off, so PlayLearnEffect has to come after it.
    window->SetUpInfo(*learned);
    window->PlayLearnEffect();
  }
}

// ---- SetSkillInfo (the details window) ----

void SetSkillInfo::Reflect(engine::TypeBuilder& t) {
  t.Field("Name", &SetSkillInfo::Name)
      .Field("UpgradeCost", &SetSkillInfo::UpgradeCost)
      .Field("UpgradeCount", &SetSkillInfo::UpgradeCount)
      .Field("DamageType", &SetSkillInfo::DamageType)
      .Field("Type", &SetSkillInfo::Type)
      .Field("Kind", &SetSkillInfo::Kind)
      .Field("Power", &SetSkillInfo::Power)
      .Field("PowerText", &SetSkillInfo::PowerText)
      .Field("Chance", &SetSkillInfo::Chance)
      .Field("MPCost", &SetSkillInfo::MPCost)
      .Field("Cooldown", &SetSkillInfo::Cooldown)
      .Field("AOE", &SetSkillInfo::AOE)
      .Field("Duration", &SetSkillInfo::Duration)
      .Field("CanBeDispelled", &SetSkillInfo::CanBeDispelled)
      .Field("Stack", &SetSkillInfo::Stack)
      .Field("Description", &SetSkillInfo::Description)
      .Field("Icon", &SetSkillInfo::Icon)
      .Field("UpgradeButton", &SetSkillInfo::UpgradeButton)
      .Field("vfxLern", &SetSkillInfo::vfxLern)
      .Field("SkillObj", &SetSkillInfo::SkillObj)
      .Field("SystemMsgWindow", &SetSkillInfo::SystemMsgWindow);
  t.Method("LearnSkill", &SetSkillInfo::LearnSkill);
}

void SetSkillInfo::LearnSkill() {
  if (SkillInfo* cell = SkillObj.get()) cell->LearnSkill();
}

void SetSkillInfo::PlayLearnEffect() {
  if (engine::GameObject* fx = vfxLern.get()) {
    // Switching off first makes the effect start over even if it is still active from the last
    // learning.
    fx->SetActive(false);
    fx->SetActive(true);
  }
}

// Writes one skill into the window. The window is reused for different skills, so each call must
// also undo what the previous skill hid.
void SetSkillInfo::SetUpInfo(const Skill& s) {
  if (engine::GameObject* fx = vfxLern.get()) fx->SetActive(false);
  SetIcon(Icon, s);
  SetText(Name, s.name.value_or(""));
  SetText(Description, s.description.value_or(""));
  SetText(UpgradeCost, Number(s.learnCost));
  // A skill at level 2 of 5 reads "2 / 5"; a missing number leaves its side blank.
  SetText(UpgradeCount, Number(s.level) + " / " + Number(s.maxUpgradeCount));
  const bool magic = s.damageType == velmora::DamageType::MAGIC;
  SetText(DamageType, s.damageType ? std::string(EnumName(*s.damageType)) : "");
  if (engine::ui::Text* t = DamageType.get())
    t->color = magic ? engine::Color{0.35f, 0.55f, 1, 1} : engine::Color{0.85f, 0.2f, 0.15f, 1};
  SetText(Type, std::string(EnumName(s.type)));
  SetText(Chance, Number(s.chance));
  SetText(Power, Number(s.power));
  SetText(MPCost, std::to_string(s.manaCost));
  SetText(Cooldown, std::to_string(s.maxCooldown));
  SetText(AOE, s.aoe == SkillsAOE::ONE ? "No" : "Yes");

  // All rows are shown first, because the steps below only hide those that do not apply. Without
  // this, a row hidden for a passive skill would stay hidden for the next one.
  for (const Label* l :
       {&Name, &UpgradeCost, &UpgradeCount, &DamageType, &Type, &Kind, &Power, &Chance, &MPCost,
        &Cooldown, &AOE, &Duration, &CanBeDispelled, &Stack, &Description})
    Row(*l, true);
  const bool statKind = s.kind == SkillsKind::UP_STAT || s.kind == SkillsKind::DOWN_STAT;
  const bool passive = s.type == SkillsType::PASSIVE;
  // For stat changes and passive skills the number is an amount of some stat, so the caption names
  // that stat, with "Power" for a stat that has no name.
  SetText(PowerText, statKind || passive ? GetStatName(s.stat, false) : "Power");
  // These types have no dispel, duration or stack rows; passive skills also lose mana cost,
  // cooldown, area and chance.
  if (s.type == SkillsType::CONTROL || passive || s.type == SkillsType::INSTANT) {
    Row(CanBeDispelled, false);
    Row(Duration, false);
    Row(Stack, false);
    if (passive) {
      Row(MPCost, false);
      Row(Cooldown, false);
      Row(AOE, false);
      Row(Chance, false);
    }
  } else {
    SetText(CanBeDispelled, s.canBeDispelled ? "Yes" : "No");
    SetText(Duration, std::to_string(s.maxDuration));
    SetText(Stack, Number(s.maxStack));
    // The row stays only for a limit above 0; a missing or zero limit hides it.
    Row(Stack, s.maxStack && *s.maxStack > 0);
  }
  // Stat changes show which stat is affected instead of the kind itself, and passives show no
  // kind.
  if (statKind)
    SetText(Kind, Spaced(std::string(EnumName(s.stat))));
  else if (s.kind == SkillsKind::PASSIVE)
    SetText(Kind, "");
  else
    SetText(Kind, Spaced(std::string(EnumName(s.kind))));

  const auto& hero = MainController::character;
  // The button needs the required level, the hero's own branch and room to grow. A hero of level
  // 10 may upgrade a skill that requires 10 and stands at 2 of 5, but not one at 5 of 5. A missing
  // branch, level or maximum hides the button.
  const bool canUpgrade = hero && hero->lvl >= s.reqLevel && s.Branch &&
                          *s.Branch == hero->skillsBranch && s.level && s.maxUpgradeCount &&
                          *s.level < *s.maxUpgradeCount;
  if (engine::GameObject* b = UpgradeButton.get()) b->SetActive(canUpgrade);
}

// ---- BranchScript ----

void BranchScript::Reflect(engine::TypeBuilder& t) {
  t.Field("Toggle", &BranchScript::Toggle)
      .Field("BranchId", &BranchScript::BranchId)
      .Field("confiramtionWindow", &BranchScript::confiramtionWindow)
      .Field("BranchWindow", &BranchScript::BranchWindow)
      .Field("SkillInfoWindow", &BranchScript::SkillInfoWindow)
      .Field("SkillInfo", &BranchScript::SkillInfo)
      .Field("BranchAll", &BranchScript::BranchAll);
  t.Method("UpdateBranch", &BranchScript::UpdateBranch)
      .Method("GetBranchSkills", &BranchScript::GetBranchSkills);
}

// Marks the toggle of the stored branch. The match goes by object name: a stored "3" belongs to
// the object "Toggle_3", so renaming the object breaks the link.
void BranchScript::Start() {
  const std::string stored = engine::PlayerPrefs::GetString(BranchPreferenceKey());
  engine::ui::Toggle* toggle = Toggle.get();
  if (stored.empty() || !toggle || "Toggle_" + stored != toggle->gameObject().name()) return;
  toggle->SetIsOnWithoutNotify(true);
  if (engine::ui::ToggleGroup* group = toggle->group.get()) group->allowSwitchOff = false;
  // Gives the confirmation window a toggle to return to if the first change of this session is
  // declined.
  if (ResetBranch* window = confiramtionWindow.get()) window->PrevToogle = Toggle;
}

void BranchScript::UpdateBranch() {
  engine::ui::Toggle* toggle = Toggle.get();
  // Switching a toggle off, or picking the branch the hero already has, needs no confirmation.
  if (!toggle || !toggle->isOn || BranchId == HeroBranch()) return;
  ResetBranch* window = confiramtionWindow.get();
  if (!window) return;
  // The window is given its toggle and branch before it opens, as its buttons work on these
  // fields.
  window->CurrentToogle = Toggle;
  window->BranchId = BranchId;
  window->ToggleName = toggle->gameObject().name();
  window->gameObject().SetActive(true);
}

void BranchScript::GetBranchSkills() {
  if (APIManager* api = APIManager::Find())
    StartCoroutine(api->GetBranchSkills(
        [this](const Ptr<SkillsBranchResponse>& r) { BranchSkillsHandler(r); }, BranchId));
}

// Puts each skill of the branch into the first free cell whose required level and active flag
// match. A skill with no such cell is not shown.
void BranchScript::BranchSkillsHandler(const Ptr<SkillsBranchResponse>& response) {
  if (engine::GameObject* menu = BranchAll.get()) menu->SetActive(false);
  if (engine::GameObject* details = SkillInfo.get()) details->SetActive(true);
  engine::GameObject* window = BranchWindow.get();
  if (!response || !response->SkillList || !window) return;
  // A placed skill marks its cell taken for the rest of this opening.
  std::vector<velmora::SkillInfo*> cells;
  // Only direct children named "Skill" that carry the component count as cells, and their order
  // decides which cell is filled first.
  for (engine::GameObject* child : window->transform().children())
    if (child && child->name() == "Skill")
      if (auto* cell = child->GetComponent<velmora::SkillInfo>()) {
        cells.push_back(cell);
        cell->skill.reset();  // a fresh opening fills every cell again
      }
  for (const auto& base : *response->SkillList) {
    if (!base) continue;
    // The hero's own copy, which carries the learned level, replaces the base skill: a base with
    // id 40 gives way to an owned skill whose baseSkillId is 40.
    Ptr<Skill> shown = base;
    if (response->CharacterSkills)
      for (const auto& own : *response->CharacterSkills)
        if (own && own->baseSkillId == base->id) shown = own;
    // The member named SkillInfo hides the class here, so the type needs its namespace.
    for (velmora::SkillInfo* cell : cells) {
      const bool free = !cell->skill || cell->skill->Branch != shown->Branch;
      if (!free || cell->ReqLevel != shown->reqLevel || cell->isActive != shown->active) continue;
      cell->SetSkill(shown);
      // The cell at sibling index 1 also fills the details window, so it opens with a skill in it.
      if (cell->transform().GetSiblingIndex() == 1) cell->SetSkillInfo();
      break;
    }
  }
}

}  // namespace velmora
