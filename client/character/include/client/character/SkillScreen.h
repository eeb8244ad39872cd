#pragma once
// The skills screen: the screen controller (SkillCotroller), one BranchScript per branch toggle,
// the branch confirmation window (ResetBranch), the skill cells (SkillInfo) and the details
// window (SetSkillInfo). The client tests cost, level and branch before it asks the realm; the
// realm's next hero record is what changes the branch, crystals and gold. Main thread only.
#include <string>

#include "client/core/SystemMessage.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "protocol/Records.h"

namespace velmora {

// The stored preference "branch_" + the hero's account id (empty without a hero).
std::string BranchPreferenceKey();

class SkillCotroller : public engine::Component {
 public:
  engine::Ref<engine::ui::ToggleGroup> Branches;
  engine::Ref<SystemMessage> SystemMsgWindow;

  void Start() override;
  static void Reflect(engine::TypeBuilder& t);
};

class ResetBranch : public engine::Component {
 public:
  int BranchId = 0;
  engine::Ref<engine::ui::Text> Titele, PriceText;
  engine::Ref<engine::GameObject> GemIcon;
  int BaseCost = 250;  // shown in the scene; the price is the constant below
  std::string ToggleName;
  engine::Ref<SystemMessage> SysMessage;
  engine::Ref<engine::ui::Toggle> PrevToogle, CurrentToogle;

  static constexpr int kBranchPrice = 250;

  void OnEnable() override;
  // The confirm button.
  void UpdateBranch();
  // The decline path: the branch in force switched back on.
  void SetPreviosToggle();
  void DeclineConfiramtion() {}
  static void Reflect(engine::TypeBuilder& t);
};

class SetSkillInfo;

class SkillInfo : public engine::Component {
 public:
  Ptr<Skill> skill;  // scene key "Skill"
  engine::Ref<velmora::SetSkillInfo> SkillInfoWindow;
  int ReqLevel = 1;
  bool isActive = true;
  bool canBeUpgraded = true;
  engine::Ref<engine::ui::Image> Icon;

  // Tapping the cell: its skill in the details window.
  void SetSkillInfo();
  void SetSkill(const Ptr<Skill>& s);
  void LearnSkill();
  void LearnSkillsHandler(const Ptr<Skill>& learned);
  static void Reflect(engine::TypeBuilder& t);
};

class SetSkillInfo : public engine::Component {
 public:
  using Label = engine::Ref<engine::ui::Text>;
  Label Name, UpgradeCost, UpgradeCount, DamageType, Type, Kind, Power, PowerText, Chance, MPCost,
      Cooldown, AOE, Duration, CanBeDispelled, Stack, Description;
  engine::Ref<engine::ui::Image> Icon;
  engine::Ref<engine::GameObject> UpgradeButton, vfxLern;
  engine::Ref<SkillInfo> SkillObj;
  engine::Ref<SystemMessage> SystemMsgWindow;

  void SetUpInfo(const Skill& skill);
  // The upgrade button: learns or upgrades the shown cell's skill.
  void LearnSkill();
  void PlayLearnEffect();
  static void Reflect(engine::TypeBuilder& t);
};

class BranchScript : public engine::Component {
 public:
  engine::Ref<engine::ui::Toggle> Toggle;
  int BranchId = 0;
  engine::Ref<ResetBranch> confiramtionWindow;
  engine::Ref<engine::GameObject> BranchWindow;
  engine::Ref<velmora::SetSkillInfo> SkillInfoWindow;
  engine::Ref<engine::GameObject> SkillInfo;
  engine::Ref<engine::GameObject> BranchAll;

  void Start() override;
  // The toggle's change.
  void UpdateBranch();
  // The branch's open button.
  void GetBranchSkills();
  void BranchSkillsHandler(const Ptr<SkillsBranchResponse>& response);
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
