#pragma once
// BattleController: the battle screen ("Battle"). It shows the local player's hero (`player`)
// against its current target (`currentEnemy`), collects the round's choices (blocked and hit body
// parts, skills), sends them with ReadyToBattle, notices a resolved round when the pushed battle's
// `round` grows, plays the round back and reports the end of the playback with
// ReadyAllAnimation. While my hero is dead in a team battle it watches a living teammate.
//
// The battle and the character are always read from the global game state
// (MainController::battle, MainController::character), which the real-time session replaces
// between frames; only `battleId` is kept. The screen never computes an outcome.
//
// Set-up, the 3-second readiness check, the playback and the end of the battle are routines of
// this component; they end with the screen. Main thread only.
#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/world/Animator.h"
#include "engine/world/SpriteRenderer.h"
#include "protocol/Records.h"

namespace velmora {

class BattleSkill;

class BattleController : public engine::Component {
 public:
  template <class T>
  using Ref = engine::Ref<T>;
  using ObjectRef = engine::Ref<engine::GameObject>;
  using Parts = List<PartOfBody>;

  std::string battleId;
  Ptr<VelmoraCharacter> player;
  Ptr<VelmoraCharacter> currentEnemy;
  int myTeam = 1;
  int animationRound = 0;
  std::string PlayerFocus;
  std::string ManualAlias;
  std::vector<PartOfBody> defenseList;
  std::vector<PartOfBody> instantList;
  std::vector<Ptr<Skill>> usedSkillList;
  OrderedMap<Parts> roundDefense;
  OrderedMap<Parts> roundHit;
  OrderedMap<Ptr<RoundInstant>> roundInstant;
  Ptr<RoundInstant> roudnInst;
  OrderedMap<List<Ptr<Skill>>> roundUseSkills;
  Ptr<RoundInfo> roundInfo;
  int CounterAttackDamage = 0;
  bool IsFinished = false;
  bool InitFinished = false;
  bool adsIsShow = false;
  std::mt19937 random{std::random_device{}()};
  // The effect lists last seen for each side.
  List<Ptr<Skill>> playerBuffList;
  List<Ptr<Skill>> enemyBuffList;

  // Widgets placed in the scene.
  Ref<engine::world::SpriteRenderer> background;
  ObjectRef playerSprite;
  ObjectRef enemySprite;
  Ref<engine::world::Animator> PlayerAnimator;
  Ref<engine::world::Animator> EnemyAnimator;
  ObjectRef avatarPlayer;
  ObjectRef avatarEnemy;
  Ref<engine::ui::Slider> HPPlayer, MPPlayer, HPEnemy, MPEnemy;
  Ref<engine::ui::Text> HPtextPlayr, MPtextPlayr, HPtextEnemy, MPtextEnemy;
  Ref<engine::ui::Text> namePlayer, nameEnemy;
  Ref<engine::ui::Text> PlayerRating, EnemyRating;
  ObjectRef PlayerLvl, EnemyLvl;
  Ref<engine::ui::Text> round;
  Ref<engine::ui::Text> timer;
  ObjectRef readyButton;
  Ref<engine::ui::ToggleGroup> toggleGroupBlock;
  Ref<engine::ui::ToggleGroup> toggleGroupHit;
  Ref<engine::ui::ToggleGroup> secondWeapontoggleGroupHit;
  ObjectRef HeadBlcok, NeckBlcok, BodyBlcok, BeltBlcok, LegsBlcok;
  ObjectRef SkillPanel, SkillContent, LeftPanel, RightPanel, AliasPanel;
  ObjectRef FrontImage;
  ObjectRef afterBattleWindow;
  ObjectRef TeamInfoWindow;
  ObjectRef DamageTemplate;
  ObjectRef PlayerLogObj, EnemyLogObj;
  ObjectRef DeathVFX;
  std::vector<ObjectRef> HitVFX, CriticalVFX, BlockVFX, MagicHitVFX;
  Ref<engine::audio::AudioSource> audioSource;
  // Skill buttons and effect icons.
  ObjectRef SkillPref;
  ObjectRef BuffPref;
  ObjectRef BuffContent, EnemyBuffContent;
  // The result window's texts (filled at the end of the battle).
  Ref<engine::ui::Text> WinnerText, PlayerDamage, PlayerExp;

  // ---- Round choices ----
  void updateCheckBox();
  void updateCheckBoxHit();
  // The ready button.
  void ReadyToBattle();

  // ---- Skills and effects ----
  void UseSkill(Ptr<Skill> skill);
  void UpdateCD();
  List<Ptr<Skill>> GetSkillsFromBattle(const std::string& accountId) const;
  void UpdateAllBufss();
  void RemoveFinishedBuffs(const List<Ptr<Skill>>& list, engine::GameObject* row);
  void InitBuff(const List<Ptr<Skill>>& list, bool isPlayer);
  void UpdateBuff(const Ptr<Skill>& skill, engine::GameObject* row);
  void HandelSilence(const std::vector<Ptr<Skill>>& list);
  void ReturnImageAfterSilence();
  std::vector<BattleSkill*> SkillButtons() const;

  // ---- Who is shown ----
  void SetHealth();
  void SetUpSkin(bool mine);
  void updateCharactersInfo();
  void UpateUIPlayerInformation();
  void UpdateAliasPanel();
  void TurnOffPanels();
  void updateFocus();
  void setAnimationFinish();

  // ---- Round playback (BattlePlayback.cpp) ----
  // Plays the last resolved round back and ends with updateFocus.
  engine::Routine DamageAnimation();
  engine::Routine HandleSkillRoundInfo();
  engine::Routine AnimateSkill(Ref<engine::world::Animator> animator,
                               std::vector<Ptr<SkillResult>> results, bool isPlayer);
  engine::Routine SpellCast(bool isPlayer, Ptr<Skill> skill);
  engine::Routine animationPlayer();
  engine::Routine animationEnemy();
  engine::Routine Delay(float seconds, Ptr<InstantResult> result);
  engine::Routine DelayEnemy(float seconds, Ptr<InstantResult> result);
  engine::Routine Arrow(ObjectRef figure, bool revert);
  engine::Routine SetPlayerHealth();
  engine::Routine SetEnemyHealth();
  bool SkillDamageLog(const Ptr<SkillResult>& result, bool isPlayer);
  bool SkillKindHandler(const Ptr<SkillResult>& result, bool isPlayer);
  // A new floating text on the target's log (isPlayer) or the player's log.
  engine::GameObject* GetDamageObj(bool isPlayer);
  void CounterAttack(bool isMine);
  void AnimatationPlayerOnSkillDamage(bool isPlayer);
  void PlayBattleSound(const Ptr<VelmoraCharacter>& character, ResultType resultType);
  void PlayBattleSound(const std::string& soundId);
  void PlaySpellSound(const Ptr<Skill>& skill);
  void InitiVFX(const ObjectRef& effect, engine::GameObject* figure);
  // The last sound asked for ("battle N" or "spell N"), for the tests.
  std::string lastSound;
  // A floating text on a log anchor, at a local position, in a colour (none: the template's).
  engine::GameObject* ShowText(engine::GameObject* log, const std::string& text,
                               engine::Vector3 local, const engine::Color* colour = nullptr);

  // ---- End of the battle and leaving ----
  engine::Routine isFinished();
  void CloseBattleScene();
  void LoadPrevScene();
  // Counts the battles between adverts ("BattleCount") and asks for one when it is due.
  void SaveBattleCount();

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Routine SetUp();
  void FirstInit();
  void InitSkill(const Ptr<Skill>& skill);
  void Setbackground();
  void SetSoundVolume();
  void FrameUpdate();
  engine::Routine ReadyButtonBack();
  engine::Routine Attack(bool isPlayer);
  engine::Routine Strike(bool byPlayer, float seconds, Ptr<InstantResult> blow);
  std::vector<Ptr<InstantResult>> BlowsOf(const Ptr<VelmoraCharacter>& actor,
                                          const Ptr<VelmoraCharacter>& target) const;
  engine::Routine SlideBars(bool isPlayer);
  void SwitchTo(const Ptr<VelmoraCharacter>& member);
  void ShowDeath(bool isPlayer);

  bool TwoWeapons() const;
  bool HasShield() const;
  std::string MyId() const;
  // My team's and the enemy team's maps and the readiness and focus maps of my side.
  Map<Ptr<VelmoraCharacter>>* MyTeam(Battle& b) const;
  Map<Ptr<VelmoraCharacter>>* EnemyTeam(Battle& b) const;
  Map<Ptr<ReadinessOfPlayers>>* MyReadiness(Battle& b) const;
  Map<NullableString>* MyFocus(Battle& b) const;
  ReadinessOfPlayers* MyOwnReadiness() const;
  engine::ui::Text* LevelText(bool mine) const;

  bool offBattleLogged_ = false;
};

}  // namespace velmora
