/*
 * Runs the battle screen from MainController::battle, the shared record of the fight. SetUp waits
 * for the battle and the hero, builds the screen and sets InitFinished, which lets Update work.
 * Each frame then re-reads the fighters into player and currentEnemy, redraws them, starts a
 * playback for each new round and opens the result window at the end. The toggles and skill
 * buttons gather choices in roundDefense, roundHit, roundInstant and roundUseSkills, which
 * ReadyToBattle sends. After a playback, updateFocus and setAnimationFinish report it done and
 * open the next round. OnDestroy drops the held battle.
 */
#include "client/battle/BattleController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "base/CrashLog.h"
#include "base/Log.h"
#include "client/battle/BattleFlowWidgets.h"
#include "client/battle/BattleSkill.h"
#include "client/battle/Buff.h"
#include "client/battle/FigureFrames.h"
#include "client/battle/TeamIconPanel.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/net/APIManager.h"
#include "client/presentation/AssetsStorage.h"
#include "client/state/Configuration.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/world/Camera.h"
#include "services/Advertising.h"

namespace velmora {

using base::CrashLog;
using engine::GameObject;
using engine::PlayerPrefs;

namespace {

// Seconds before ReadyButtonBack looks whether the button should return.
constexpr float kReadyButtonBack = 3.f;

// The toggles of a body-part group are named after the parts.
std::optional<PartOfBody> PartNamed(const std::string& name) {
  // The names must match the toggle objects exactly; a toggle with another name counts as no
  // choice.
  static const std::pair<const char*, PartOfBody> parts[] = {{"Head", PartOfBody::HEAD},
                                                             {"Neck", PartOfBody::NECK},
                                                             {"Chest", PartOfBody::CHEST},
                                                             {"Belt", PartOfBody::BELT},
                                                             {"Legs", PartOfBody::LEGS}};
  for (const auto& [n, part] : parts)
    if (name == n) return part;
  return std::nullopt;
}

// HEAD -> NECK -> CHEST -> BELT -> LEGS -> HEAD.
PartOfBody NextPart(PartOfBody part) {
  // Relies on the parts being numbered 0 to 4 in body order: LEGS gives (4 + 1) % 5 = 0, which is
  // HEAD.
  return static_cast<PartOfBody>((static_cast<int>(part) + 1) % 5);
}

// A missing group, a group with nothing switched on and an unknown toggle name all give the same
// empty answer.
std::optional<PartOfBody> FirstOnPart(engine::ui::ToggleGroup* group) {
  if (group == nullptr) return std::nullopt;
  engine::ui::Toggle* on = group->GetFirstActiveToggle();
  if (on == nullptr) return std::nullopt;
  return PartNamed(on->gameObject().name());
}

// A missing object counts as hidden, and so does one whose parent is hidden.
bool Shown(const engine::Ref<GameObject>& object) {
  GameObject* o = object.get();
  return o != nullptr && o->activeInHierarchy();
}

void Show(const engine::Ref<GameObject>& object, bool on) {
  if (GameObject* o = object.get()) o->SetActive(on);
}

std::string Id(const Ptr<VelmoraCharacter>& c) {
  // A null record and one without an account id both give an empty string, so two ids are worth
  // comparing only after a null check, as for sameTarget in updateCharactersInfo.
  return c ? c->accountId.value_or("") : std::string();
}

// Gives a pointer into the map itself, or null when the map or the key is missing. It must not be
// kept past a change of the map.
template <class T>
T* Entry(Map<T>& map, const std::string& key) {
  return map ? map->Find(key) : nullptr;
}

Ptr<VelmoraCharacter> Member(Map<Ptr<VelmoraCharacter>>* team, const std::string& id) {
  if (team == nullptr) return nullptr;
  const Ptr<VelmoraCharacter>* found = Entry(*team, id);
  return found ? *found : nullptr;
}

// Either widget may be missing. The text shows both numbers, such as "35 / 120".
void SetBar(engine::ui::Slider* slider, engine::ui::Text* text, int value, int maximum) {
  if (slider != nullptr) {
    slider->SetMaxValue(static_cast<float>(maximum));
    slider->value = static_cast<float>(value);
  }
  if (text != nullptr) text->text = std::to_string(value) + " / " + std::to_string(maximum);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Helpers over the held battle

std::string BattleController::MyId() const {
  return FireAuth::id.value_or("");
}

Map<Ptr<VelmoraCharacter>>* BattleController::MyTeam(Battle& b) const {
  // Depends on myTeam, so FirstInit has to set that before it calls this or the three selectors
  // below.
  return myTeam == 1 ? &b.firstTeam : &b.secondTeam;
}
Map<Ptr<VelmoraCharacter>>* BattleController::EnemyTeam(Battle& b) const {
  return myTeam == 1 ? &b.secondTeam : &b.firstTeam;
}
Map<Ptr<ReadinessOfPlayers>>* BattleController::MyReadiness(Battle& b) const {
  if (!b.roundInfo) return nullptr;
  return myTeam == 1 ? &b.roundInfo->firstTeamReady : &b.roundInfo->secondTeamReady;
}
Map<NullableString>* BattleController::MyFocus(Battle& b) const {
  return myTeam == 1 ? &b.firstTeamfocus : &b.secondTeamfocus;
}
ReadinessOfPlayers* BattleController::MyOwnReadiness() const {
  // The result points into the held battle. Fetch it again after every wait, since the battle may
  // have been replaced or dropped by then.
  const auto& battle = MainController::battle;
  if (!battle) return nullptr;
  auto* ready = MyReadiness(*battle);
  if (ready == nullptr) return nullptr;
  Ptr<ReadinessOfPlayers>* mine = Entry(*ready, MyId());
  return mine ? mine->get() : nullptr;
}

bool BattleController::TwoWeapons() const {
  const auto& c = MainController::character;
  if (!c || !c->equipmentCharacter) return false;
  const auto& e = *c->equipmentCharacter;
  // A shield in the left hand is no second weapon, so this and HasShield are never both true: a
  // hero gets either a second strike or a second blocked part.
  return e.right_hand_item && e.left_hand_item && e.left_hand_item->kind != KindType::SHIELD;
}

bool BattleController::HasShield() const {
  const auto& c = MainController::character;
  return c && c->equipmentCharacter && c->equipmentCharacter->left_hand_item &&
         c->equipmentCharacter->left_hand_item->kind == KindType::SHIELD;
}

engine::ui::Text* BattleController::LevelText(bool mine) const {
  GameObject* holder = (mine ? PlayerLvl : EnemyLvl).get();
  return holder ? holder->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Set-up

void BattleController::Start() {
  // The set-up is a coroutine because the battle and the hero may not have arrived when the screen
  // opens.
  StartCoroutine(SetUp());
}

engine::Routine BattleController::SetUp() {
  co_await engine::WaitUntil{[] {
    return MainController::battle != nullptr;
  }};
  co_await engine::WaitUntil{[] {
    return MainController::character != nullptr;
  }};
  Show(FrontImage, false);
  // Comes first: the steps below read the player, the enemy and the skill buttons it prepares.
  FirstInit();
  try {
    Setbackground();
    SetSoundVolume();
    UpdateCD();
    updateCheckBox();
    updateCheckBoxHit();
    SetHealth();
  } catch (const std::exception& e) {
    // A failed step is recorded and skips the rest of the block, but the screen still opens.
    CrashLog::RecordException(e);
  }
  // Until this is set, Update and ReadyToBattle return at once.
  InitFinished = true;
}

void BattleController::FirstInit() {
  try {
    // A copy of the pointer, so the record stays the same throughout the block even if the shared
    // one is replaced.
    const auto battle = MainController::battle;
    if (!battle) {
      base::log::Error("Battle is null");
      CrashLog::Log("Battle is null");
      LoadPrevScene();
      return;
    }
    PlayerPrefs::SetString("BattleID", battle->id.value_or(""));
    base::Analytics::LogEvent("BattleStart_" + std::string(EnumName(battle->battleType)));
    // The skill buttons count their picks in this preference, so a count left by an earlier battle
    // must not carry over.
    PlayerPrefs::SetInt("SkillsCount", 0);
    const auto& character = MainController::character;
    if (character && character->CharactersSkill) {
      std::vector<Ptr<Skill>> active;
      for (const auto& s : *character->CharactersSkill)
        if (s && s->active) active.push_back(s);
      // Buttons stand in order of required level; the stable sort keeps skills of equal level in
      // the order of the hero's list.
      std::stable_sort(active.begin(), active.end(),
                       [](const auto& a, const auto& b) { return a->reqLevel < b->reqLevel; });
      for (const auto& s : active) InitSkill(s);
    }
    Show(
        ObjectRef(secondWeapontoggleGroupHit ? &secondWeapontoggleGroupHit->gameObject() : nullptr),
        TwoWeapons());
    const std::string me = MyId();
    const bool first = battle->firstTeam && battle->firstTeam->Contains(me);
    // A hero not found in the first team is taken to be in the second. The lookups below depend on
    // this number.
    myTeam = first ? 1 : 2;
    player = Member(MyTeam(*battle), me);
    const NullableString* focus = Entry(*MyFocus(*battle), me);
    // The focus is the id of the opponent this fighter faces. Without one it stays empty.
    PlayerFocus = focus && *focus ? **focus : std::string();
    currentEnemy = Member(EnemyTeam(*battle), PlayerFocus);
  } catch (const std::exception& e) {
    CrashLog::SetCustomKey(e.what(), "FirstInit");
    CrashLog::RecordException(e);
  }
  // Choices and lists start clean, so nothing picked earlier can go out with the first round.
  roundDefense = {};
  roundHit = {};
  roundUseSkills = {};
  instantList.clear();
  defenseList.clear();
  usedSkillList.clear();
  roundInstant = {};
  roundInfo = std::make_shared<RoundInfo>();
  roudnInst = std::make_shared<RoundInstant>();
  if (MainController::battle) battleId = MainController::battle->id.value_or("");
  try {
    // SetUpSkin throws when its fighter is missing; the catch below records that and the set-up
    // goes on.
    SetUpSkin(true);
    SetUpSkin(false);
  } catch (const std::exception& e) {
    CrashLog::SetCustomKey(e.what(), "SetUpSkin");
    CrashLog::RecordException(e);
  }
}

void BattleController::InitSkill(const Ptr<Skill>& skill) {
  GameObject* templ = SkillPref.get();
  GameObject* content = SkillContent.get();
  // Without the template or its parent the screen simply has no skill buttons.
  if (templ == nullptr || content == nullptr) return;
  GameObject& button = engine::Instantiate(*templ, &content->transform());
  // Named after the skill, so each button has its own path (the automation driver's address).
  button.SetName("Skill" + std::to_string(skill ? skill->id : 0));
  button.SetActive(true);
  if (auto* b = button.GetComponent<BattleSkill>()) b->SetSkill(skill, this);
}

void BattleController::SetUpSkin(bool mine) {
  // Held by value, so the record stays alive through the whole rebuild.
  const Ptr<VelmoraCharacter> record = mine ? player : currentEnemy;
  if (!record) {
    const char* what = mine ? "Player is null SetUpSkin" : "CurrentEnemy is null SetUpSkin";
    CrashLog::Log(what);
    throw std::runtime_error(what);
  }
  ObjectRef& sprite = mine ? playerSprite : enemySprite;
  // The old figure's transform is handed to GetSkin, so the old figure may be destroyed only after
  // that call. If no new figure comes back, the old one stays in use.
  GameObject* old = sprite.get();
  if (GameObject* figure =
          AssetsStorage::GetSkin(record->avatarId, old ? &old->transform() : nullptr)) {
    // UpateUIPlayerInformation may have destroyed it already, hence the check.
    if (old != nullptr && !old->isDestroying()) engine::Object::Destroy(old);
    // UpateUIPlayerInformation finds the figure by this name when it has to be replaced.
    figure->SetName(mine ? "PlayerSkin" : "EnemySkin");
    sprite = figure;
  }
  engine::world::Animator* animator = nullptr;
  if (GameObject* figure = sprite.get()) {
    // A monster carries its animator on the figure itself, a hero on a child object, and the two
    // kinds are drawn at different scales.
    if (figure->GetComponent<MonsterFigure>() != nullptr) {
      animator = figure->GetComponent<engine::world::Animator>();
      figure->transform().SetLocalScale({50, 50, 0});
    } else {
      animator = figure->GetComponentInChildren<engine::world::Animator>(true);
      if (animator != nullptr) animator->SetBool("Ready", false);
      // The negative width mirrors an enemy hero, so that the two figures face each other.
      figure->transform().SetLocalScale({mine ? 80.f : -80.f, 80, 0});
    }
  }
  (mine ? PlayerAnimator : EnemyAnimator) = animator;
  if (GameObject* frame = (mine ? avatarPlayer : avatarEnemy).get()) {
    const std::string name = std::to_string(record->avatarId);
    GameObject* avatar = AssetsStorage::GetAvatar(name, &frame->transform());
    // Without a portrait an empty child keeps the frame from being rebuilt every frame.
    if (avatar == nullptr) {
      avatar = &GameObject::Create(name, &frame->transform());
      avatar->AddComponent<engine::RectTransform>();
    }
    // The name holds the avatar id; UpateUIPlayerInformation compares it to see whether the
    // portrait still fits the fighter.
    avatar->SetName(name);
    avatar->transform().SetLocalPosition({0, 0, 0});
  }
  SetHealth();
  // Both sides are checked on every call. During the first set-up the enemy's animator may not
  // exist yet, and ShowDeath then returns without doing anything.
  for (bool side : {true, false}) {
    const auto& r = side ? player : currentEnemy;
    if (r && r->HP == 0) ShowDeath(side);
  }
}

void BattleController::ShowDeath(bool isPlayer) {
  engine::world::Animator* animator = (isPlayer ? PlayerAnimator : EnemyAnimator).get();
  // Without an animator the death effect is left out as well.
  if (animator == nullptr) return;
  animator->SetBool("DieBack", true);
  animator->SetInteger("State", 9);
  InitiVFX(DeathVFX, (isPlayer ? playerSprite : enemySprite).get());
}

void BattleController::SetHealth() {
  // Each side is drawn on its own, so one missing fighter does not keep the other's bars from
  // updating.
  if (player) {
    SetBar(HPPlayer.get(), HPtextPlayr.get(), player->HP, player->maxHP);
    SetBar(MPPlayer.get(), MPtextPlayr.get(), player->MP, player->maxMP);
  }
  if (currentEnemy) {
    SetBar(HPEnemy.get(), HPtextEnemy.get(), currentEnemy->HP, currentEnemy->maxHP);
    SetBar(MPEnemy.get(), MPtextEnemy.get(), currentEnemy->MP, currentEnemy->maxMP);
  }
}

void BattleController::Setbackground() {
  const int id = PlayerPrefs::GetInt("backgroundId", 0);
  // Zero means no background was chosen, and the scene's own picture stays.
  if (id != 0) {
    if (auto picture = AssetsStorage::GetBackground(std::to_string(id)); picture && background)
      background->sprite = picture;
  }
  // The choice serves one battle; the next screen keeps its own picture unless a new id is stored.
  PlayerPrefs::SetInt("backgroundId", 0);
  // The picture covers the camera's view whatever its size.
  auto* cam = engine::world::Camera::main();
  engine::world::SpriteRenderer* bg = background.get();
  if (cam == nullptr || bg == nullptr || !bg->sprite) return;
  // orthographicSize is half the height of the view, so it is doubled.
  const float h = cam->orthographicSize * 2, w = h * cam->aspect();
  const float sw = bg->sprite->rect.width() / bg->sprite->pixelsPerUnit;
  const float sh = bg->sprite->rect.height() / bg->sprite->pixelsPerUnit;
  if (sw <= 0 || sh <= 0) return;
  // The larger ratio leaves no gap on either axis. For a view of 16 by 10 and a picture of 8 by 6
  // the ratios are 2 and 1.67; at 2 the picture becomes 16 by 12 and overlaps above and below.
  const float k = std::max(w / sw, h / sh);
  bg->transform().SetLocalScale({k, k, 1});
}

void BattleController::SetSoundVolume() {
  engine::audio::AudioSource* source = audioSource.get();
  if (source == nullptr) return;
  // The preference can only switch muting on; a source already muted in the scene stays so.
  if (PlayerPrefs::GetInt("SoundMute", 0) == 1) source->mute = true;
  // The source's own volume is the default, so a missing preference changes nothing.
  const float volume = PlayerPrefs::GetFloat("SoundVolume", source->volume);
  if (std::fabs(source->volume - volume) > 0.001f) source->volume = volume;
}

// ---------------------------------------------------------------------------------------------
// Each frame

void BattleController::Update() {
  if (!InitFinished) return;
  // An exception ends this frame's work only; the next frame tries again.
  try {
    FrameUpdate();
  } catch (const std::exception& e) {
    base::log::Error("Battle screen update failed: {}", e.what());
    CrashLog::SetCustomKey(
        "NPC_ID_", currentEnemy && currentEnemy->Id ? std::to_string(*currentEnemy->Id) : "");
    CrashLog::RecordException(e);
  }
}

void BattleController::FrameUpdate() {
  const auto battle = MainController::battle;
  if (!battle) {
    base::log::Error("ERROR");
    CrashLog::Log("Battle is null: UPDATE");
  } else {
    // Has to run before the redraw below, since it decides who player and currentEnemy are.
    updateCharactersInfo();
    UpateUIPlayerInformation();
    if (auto* t = timer.get()) t->text = battle->timer.value_or("");
    if (auto* r = round.get()) r->text = std::to_string(battle->round);
    // Goes up one round per frame: with the battle at round 4 and animationRound at 2, two frames
    // in a row each start a playback. ReadyButtonBack also compares this counter to notice a new
    // round.
    if (animationRound < battle->round) {
      ++animationRound;
      StartCoroutine(DamageAnimation());
    }
    // The result needs the statistics and the server's canDelete, not just the end of the fight.
    // IsFinished is set first, so the result coroutine starts once although the condition holds in
    // later frames too.
    if (battle->roundInfo && battle->roundInfo->playersBattleStatistics && battle->isFinished &&
        battle->canDelete && !IsFinished) {
      IsFinished = true;
      UpateUIPlayerInformation();
      Show(readyButton, false);
      StartCoroutine(isFinished());
    }
  }
  // Once per screen: after the end the hero is off the battle for every remaining frame.
  const auto& character = MainController::character;
  if (character && !character->onBattle && !character->battleId && !offBattleLogged_) {
    offBattleLogged_ = true;
    CrashLog::Log("Battle is null: BATTLE ID NULL:");
  }
}

void BattleController::updateCharactersInfo() {
  const auto battle = MainController::battle;
  if (!battle) return;
  Battle& b = *battle;
  // The teammate entries are refreshed only while their panel can be seen.
  if (Shown(AliasPanel)) UpdateAliasPanel();
  auto* team = MyTeam(b);
  auto* ready = MyReadiness(b);
  const std::string me = MyId();
  bool switched = false;
  // Changing the watched fighter makes sense only in a team of two or more, in a running battle,
  // and for a fighter listed in the readiness map.
  if (player && team && *team && (*team)->size() > 1 && !b.isFinished && ready &&
      Entry(*ready, Id(player))) {
    const ReadinessOfPlayers* mine = MyOwnReadiness();
    // While my own hero's last round is still playing, the screen stays with it. A watched
    // teammate has no such wait.
    if (Id(player) != me || (mine && mine->isAnimationFinished)) {
      const auto myRecord = Member(team, me);
      const auto alias = ManualAlias.empty() ? nullptr : Member(team, ManualAlias);
      // A teammate picked by hand is followed only while it lives and my own hero has fallen.
      if (alias && alias->HP > 0 && myRecord && myRecord->HP <= 0) {
        SwitchTo(alias);
        setAnimationFinish();
        switched = true;
      } else if (player->HP <= 0) {
        // Without a pick, the first living teammate in the team's order is taken. My own record is
        // the fallback when none is left alive.
        Ptr<VelmoraCharacter> next = myRecord;
        for (const auto& [id, member] : **team)
          if (id != me && member && member->HP > 0) {
            next = member;
            break;
          }
        if (next) {
          SwitchTo(next);
          if (GameObject* panel = AliasPanel.get())
            if (auto* icons = panel->GetComponent<TeamIconPanel>()) icons->SetActiveFrame(Id(next));
        }
        setAnimationFinish();
        switched = true;
      }
    }
  }
  if (!switched) {
    const std::string who = Shown(SkillPanel) || !player ? me : Id(player);
    auto fresh = Member(team, who);
    // With no record for that fighter, the old player and enemy stay as they are.
    if (!fresh) return;
    player = fresh;
  }
  const auto target = Member(EnemyTeam(b), PlayerFocus);
  // Compared by id before currentEnemy is replaced below; afterwards a change of opponent could
  // not be noticed.
  const bool sameTarget = currentEnemy && target && Id(currentEnemy) == Id(target);
  Ptr<ReadinessOfPlayers>* playerReady = ready ? Entry(*ready, Id(player)) : nullptr;
  // My own opponent changes at once. For a watched teammate the old one stays on screen until that
  // teammate's playback is reported finished.
  if ((Id(player) == me || (playerReady && *playerReady && (*playerReady)->isAnimationFinished)) &&
      target)
    currentEnemy = target;
  // The server already lists this fighter as ready, so there is nothing left to press.
  if (Shown(readyButton) && playerReady && *playerReady && (*playerReady)->isReady)
    Show(readyButton, false);
  // Bars and effect icons are redrawn here only for a new opponent. For the same one they are left
  // to the round's playback, so the result does not show ahead of the blows.
  if (!sameTarget) {
    SetHealth();
    UpdateAllBufss();
  }
}

void BattleController::SwitchTo(const Ptr<VelmoraCharacter>& member) {
  // The effects of the fallen hero's last round do not hang over the teammate's figure.
  if (member != player)
    for (GameObject* effect : GameObject::FindGameObjectsWithTag("Effects"))
      engine::Object::Destroy(effect);
  player = member;
  if (const auto battle = MainController::battle) {
    // The opponent goes with the fighter: without this, PlayerFocus would still name the enemy of
    // the one watched before.
    const NullableString* focus = Entry(*MyFocus(*battle), Id(member));
    if (focus && *focus) PlayerFocus = **focus;
  }
  TurnOffPanels();
}

void BattleController::TurnOffPanels() {
  // The panels for choosing skills, blocks and strikes belong to my own hero, so a watched
  // teammate gets the picker in their place.
  Show(SkillPanel, false);
  Show(LeftPanel, false);
  Show(RightPanel, false);
  Show(AliasPanel, true);
}

void BattleController::UpdateAliasPanel() {
  if (GameObject* panel = AliasPanel.get())
    if (auto* icons = panel->GetComponent<TeamIconPanel>()) icons->UpdateAliasPanel();
}

void BattleController::UpateUIPlayerInformation() {
  const auto battle = MainController::battle;
  for (bool mine : {true, false}) {
    const auto& record = mine ? player : currentEnemy;
    if (!record) continue;
    const std::string name = record->name.value_or("");
    engine::ui::Text* nameText = (mine ? namePlayer : nameEnemy).get();
    // Compared before the new name is written; afterwards the two would always match.
    const bool sameName = nameText != nullptr && nameText->text == name;
    if (nameText != nullptr) nameText->text = name;
    if (engine::ui::Text* rating = (mine ? PlayerRating : EnemyRating).get()) {
      // The arena rating means nothing against monsters, so it is hidden in NPC and BOSS battles.
      const bool monsters = battle && (battle->battleType == BattleType::NPC ||
                                       battle->battleType == BattleType::BOSS);
      rating->gameObject().SetActive(!monsters);
      if (!monsters) rating->text = "Arena Rating: " + std::to_string(record->arenaRating);
    }
    // Only the maximum is set here; the current value is drawn by SetHealth.
    if (auto* hp = (mine ? HPPlayer : HPEnemy).get()) hp->SetMaxValue(float(record->maxHP));
    if (auto* mp = (mine ? MPPlayer : MPEnemy).get()) mp->SetMaxValue(float(record->maxMP));
    if (auto* lvl = LevelText(mine)) lvl->text = std::to_string(record->lvl);
    GameObject* frame = (mine ? avatarPlayer : avatarEnemy).get();
    if (frame == nullptr) continue;
    GameObject* child = nullptr;
    // A destroyed portrait can still be among the children, so the first one not being destroyed
    // is the current one.
    for (GameObject* c : frame->childObjects())
      if (!c->isDestroying()) {
        child = c;
        break;
      }
    // The same name and the same avatar id mean the same fighter, and the figure is kept. Without
    // this test it would be rebuilt every frame.
    if (child != nullptr && sameName && child->name() == std::to_string(record->avatarId)) continue;
    if (child != nullptr) engine::Object::Destroy(child);
    // SetUpSkin makes the new portrait too, so both are replaced together.
    if (GameObject* figure = GameObject::Find(mine ? "PlayerSkin" : "EnemySkin")) {
      engine::Object::Destroy(figure);
      SetUpSkin(mine);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Round choices

void BattleController::updateCheckBox() {
  // All marks go off first, since the choice may have moved or been cleared.
  for (const ObjectRef* mark : {&HeadBlcok, &NeckBlcok, &BodyBlcok, &BeltBlcok, &LegsBlcok})
    Show(*mark, false);
  defenseList.clear();
  engine::ui::ToggleGroup* group = toggleGroupBlock.get();
  if (group == nullptr || !group->gameObject().activeInHierarchy())
    CrashLog::Log("Update Check Box - toggleGroupBlock is null");
  // Indexed by the number of the part, so the order here must follow PartOfBody.
  const ObjectRef* marks[] = {&HeadBlcok, &NeckBlcok, &BodyBlcok, &BeltBlcok, &LegsBlcok};
  if (const auto part = FirstOnPart(group)) {
    defenseList.push_back(*part);
    Show(*marks[static_cast<int>(*part)], true);
    // A shield also covers the next part down: CHEST blocks CHEST and BELT, while LEGS wraps round
    // to LEGS and HEAD.
    if (HasShield()) {
      const PartOfBody next = NextPart(*part);
      defenseList.push_back(next);
      Show(*marks[static_cast<int>(next)], true);
    }
  }
  if (!player) {
    CrashLog::Log("Update Check Box: player is null");
    return;
  }
  // Kept under the fighter's id, even when the list is empty.
  roundDefense.Set(Id(player), defenseList);
}

void BattleController::updateCheckBoxHit() {
  instantList.clear();
  roundInstant = {};
  if (!roudnInst) roudnInst = std::make_shared<RoundInstant>();
  roudnInst->hitEnemy.reset();
  // Strikes are read only while both choice panels are visible. With either one hidden, as when
  // watching a teammate, the list stays empty and the round cannot be confirmed.
  if (Shown(LeftPanel) && Shown(RightPanel)) {
    if (const auto part = FirstOnPart(toggleGroupHit.get())) instantList.push_back(*part);
    // With two weapons the list can hold two parts, first weapon first, and both may name the same
    // part.
    if (TwoWeapons())
      if (const auto second = FirstOnPart(secondWeapontoggleGroupHit.get()))
        instantList.push_back(*second);
  } else {
    Show(readyButton, false);
  }
  if (currentEnemy && player) {
    // The strikes nest in two steps: my id leads to a RoundInstant, whose hitEnemy leads from the
    // enemy's id to the parts struck.
    roundHit.Set(Id(currentEnemy), instantList);
    roudnInst->hitEnemy = roundHit;
    roundInstant.Set(Id(player), roudnInst);
  }
}

void BattleController::ReadyToBattle() {
  if (!InitFinished) return;
  // The strikes were emptied by the last confirmation. Toggles left untouched since then raise no
  // event, so they are read again here against the present enemy.
  if (roundHit.empty()) updateCheckBoxHit();
  Battle choice;
  choice.id = battleId;
  choice.roundDefense = roundDefense;
  choice.roundUseSkills = roundUseSkills;
  // No strikes go out against a fallen enemy; the blocks and skills are still sent.
  if (currentEnemy && currentEnemy->HP != 0) choice.roundInstant = roundInstant;
  // Works on a copy, so the readiness set for sending does not change the screen's own roundInfo.
  auto info = std::make_shared<RoundInfo>(roundInfo ? *roundInfo : RoundInfo{});
  OrderedMap<Ptr<ReadinessOfPlayers>> readiness;
  auto ready = std::make_shared<ReadinessOfPlayers>();
  ready->isReady = true;
  ready->isAnimationFinished = true;
  readiness.Set(Id(player), ready);
  (myTeam == 1 ? info->firstTeamReady : info->secondTeamReady) = readiness;
  choice.roundInfo = info;
  if (APIManager* api = APIManager::Find()) {
    // The answer may come after the screen is gone, so the callback goes through a Ref and checks
    // it.
    engine::Ref<BattleController> self(this);
    StartCoroutine(api->ReadyToBattle(choice, [self](bool found) {
      if (found) return;
      BattleController* screen = self.get();
      if (screen != nullptr) Show(screen->readyButton, true);
      const auto& c = MainController::character;
      CrashLog::Log("Battle not found. ID: " + (c ? c->battleId.value_or("") : std::string()));
    }));
  } else {
    base::log::Error("ReadyToBattle: the network holder is not open");
  }
  // Makes the next confirmation read the toggles afresh.
  roundHit = {};
  // Waiting for the others: the button returns after 3 s unless the server lists me ready.
  Show(readyButton, false);
  StartCoroutine(ReadyButtonBack());
}

engine::Routine BattleController::ReadyButtonBack() {
  // A round resolved meanwhile is being played back; its end brings the button back (with the
  // cooldowns of the new round), so it is not shown in the middle of the playback.
  const int playbacks = animationRound;
  co_await engine::WaitForSeconds{kReadyButtonBack};
  const ReadinessOfPlayers* mine = MyOwnReadiness();
  // A changed counter means a playback has started since, and the button is left to that. A
  // missing readiness entry counts as not ready.
  if (animationRound == playbacks && (mine == nullptr || !mine->isReady)) Show(readyButton, true);
}

// ---------------------------------------------------------------------------------------------
// After a round

void BattleController::updateFocus() {
  const auto battle = MainController::battle;
  if (battle && player) {
    // The side is looked up from the fighter itself, and the opponent is then taken from the other
    // team.
    const bool first = battle->firstTeam && battle->firstTeam->Contains(Id(player));
    Map<NullableString>& focus = first ? battle->firstTeamfocus : battle->secondTeamfocus;
    if (const NullableString* f = Entry(focus, Id(player)); f && *f) PlayerFocus = **f;
    const auto target = Member(first ? &battle->secondTeam : &battle->firstTeam, PlayerFocus);
    // A battle's last push may leave a fighter facing no one (every enemy fell): the fallen
    // figure then keeps lying where it fell instead of standing up again.
    if (target && target->HP < 1) {
      ShowDeath(false);
    } else if (auto* animator = EnemyAnimator.get(); animator && target) {
      // A living opponent is returned to its standing pose, which undoes the values ShowDeath set.
      animator->SetBool("DieBack", false);
      animator->SetInteger("State", 0);
    }
    // A hero felled by a skill or an effect, with no blow to play, falls here.
    if (player->HP < 1) ShowDeath(true);
  }
  // Comes last: it reports the playback as finished and may open the next round's choices.
  setAnimationFinish();
}

void BattleController::setAnimationFinish() {
  // The open panel means my own hero is in play, so its cooldowns are refreshed and the skills
  // picked last round are dropped.
  if (Shown(SkillPanel)) {
    UpdateCD();
    usedSkillList.clear();
    // The keys stay and only their lists are emptied, so a round without skills sends an empty
    // list.
    for (auto& [id, list] : roundUseSkills) list = std::vector<Ptr<Skill>>{};
  }
  ReadinessOfPlayers* mine = MyOwnReadiness();
  // Already reported, so no second request goes out. This matters because updateCharactersInfo can
  // come here frame after frame while a teammate is watched.
  if (mine != nullptr && mine->isAnimationFinished) return;
  if (APIManager* api = APIManager::Find()) {
    StartCoroutine(api->ReadyAllAnimation(battleId, [](bool found) {
      if (found) return;
      const auto& c = MainController::character;
      CrashLog::Log("(Animation) Battle not found. ID: " +
                    (c ? c->battleId.value_or("") : std::string()));
    }));
  }
  // Set without waiting for the answer, so that the check above holds from the next call on.
  if (mine != nullptr) mine->isAnimationFinished = true;
  // No new round opens in a finished battle, nor for a watched teammate.
  if (Id(player) == MyId() && !IsFinished) Show(readyButton, true);
}

// ---------------------------------------------------------------------------------------------
// Skills and effects

void BattleController::UseSkill(Ptr<Skill> skill) {
  usedSkillList.push_back(std::move(skill));
  // The whole list is stored again at each pick, so the map holds all the skills of the round in
  // the order they were picked.
  roundUseSkills.Set(Id(player), usedSkillList);
}

std::vector<BattleSkill*> BattleController::SkillButtons() const {
  GameObject* content = SkillContent.get();
  std::vector<BattleSkill*> buttons;
  if (content == nullptr) return buttons;
  // Read from the children at each call, so there is no separate list of buttons to keep in step.
  for (GameObject* child : content->childObjects())
    if (!child->isDestroying())
      if (auto* b = child->GetComponent<BattleSkill>()) buttons.push_back(b);
  return buttons;
}

void BattleController::UpdateCD() {
  // While the skill row is hidden neither the cooldowns nor the pick count change.
  if (!Shown(SkillContent)) return;
  const auto& character = MainController::character;
  for (BattleSkill* button : SkillButtons()) {
    if (!button->Skill || !character || !character->CharactersSkill) continue;
    // The hero's list may hold newer records than the button, so they are matched by id and the
    // fresh one is handed over.
    for (const auto& s : *character->CharactersSkill)
      if (s && s->id == button->Skill->id) {
        button->UpdateCd(s);
        break;
      }
  }
  // A new round starts with no skills picked.
  PlayerPrefs::SetInt("SkillsCount", 0);
}

List<Ptr<Skill>> BattleController::GetSkillsFromBattle(const std::string&) const {
  const auto& character = MainController::character;
  return character ? character->CharactersSkill : List<Ptr<Skill>>{};
}

void BattleController::UpdateAllBufss() {
  const auto battle = MainController::battle;
  // A battle without effect data leaves the icons as they are.
  if (!battle || !battle->buffs) return;
  if (auto* mine = battle->buffs->Find(Id(player)); mine && player) playerBuffList = *mine;
  if (auto* theirs = battle->buffs->Find(Id(currentEnemy)); theirs && currentEnemy)
    enemyBuffList = *theirs;
  // Ended effects go first, then InitBuff refreshes the remaining icons and adds new ones.
  RemoveFinishedBuffs(playerBuffList, BuffContent.get());
  RemoveFinishedBuffs(enemyBuffList, EnemyBuffContent.get());
  InitBuff(playerBuffList, true);
  InitBuff(enemyBuffList, false);
}

void BattleController::RemoveFinishedBuffs(const List<Ptr<Skill>>& list, GameObject* row) {
  if (row == nullptr) return;
  for (GameObject* child : row->childObjects()) {
    auto* icon = child->GetComponent<Buff>();
    if (icon == nullptr) continue;
    // A missing list counts as empty, so every icon in the row is then removed.
    const bool listed =
        list && icon->Skill && std::any_of(list->begin(), list->end(), [&](const Ptr<Skill>& s) {
          return s && s->id == icon->Skill->id;
        });
    if (!listed) engine::Object::Destroy(child);
  }
}

void BattleController::InitBuff(const List<Ptr<Skill>>& list, bool isPlayer) {
  if (!list || list->empty()) {
    // With no effects left there is no silence either, so buttons locked earlier must be freed
    // here; HandelSilence is not reached.
    if (isPlayer) ReturnImageAfterSilence();
    return;
  }
  // Gets the full list, because the filter below keeps only buffs and debuffs for the icons. The
  // enemy's silences do not concern my buttons.
  if (isPlayer) HandelSilence(*list);
  for (const auto& entry : *list)
    if (entry && (entry->type == SkillsType::BUFF || entry->type == SkillsType::DEBUFF))
      UpdateBuff(entry, (isPlayer ? BuffContent : EnemyBuffContent).get());
}

void BattleController::UpdateBuff(const Ptr<Skill>& skill, GameObject* row) {
  if (row == nullptr || !skill) return;
  for (GameObject* child : row->childObjects()) {
    // An icon removed just before by RemoveFinishedBuffs can still be in the row and must not be
    // reused.
    auto* icon = child->isDestroying() ? nullptr : child->GetComponent<Buff>();
    if (icon != nullptr && icon->Skill && icon->Skill->id == skill->id) {
      // The icon already knows its screen, and null keeps it.
      icon->SetBuff(skill, nullptr);
      return;
    }
  }
  GameObject* templ = BuffPref.get();
  if (templ == nullptr) return;
  GameObject& copy = engine::Instantiate(*templ, &row->transform());
  copy.SetActive(true);
  if (auto* icon = copy.GetComponent<Buff>()) icon->SetBuff(skill, this);
}

void BattleController::HandelSilence(const std::vector<Ptr<Skill>>& list) {
  // One silence of a damage type is enough to lock every skill of that type.
  auto silenced = [&](DamageType type) {
    return std::any_of(list.begin(), list.end(), [&](const Ptr<Skill>& s) {
      return s && s->kind == SkillsKind::SILENCE && s->damageType == type;
    });
  };
  const bool physical = silenced(DamageType::PHYSICAL), magic = silenced(DamageType::MAGIC);
  for (BattleSkill* button : SkillButtons()) {
    if (!button->Skill) continue;
    for (auto [silence, type] :
         {std::pair{physical, DamageType::PHYSICAL}, std::pair{magic, DamageType::MAGIC}}) {
      // Each pass touches only the skills of its own type, so a physical silence running out does
      // not free a button under a magic one.
      const bool ofType = button->Skill->damageType == type;
      if (silence && ofType)
        button->Lock(true);
      else if (button->IsLocked && ofType)
        button->Lock(false);
    }
  }
}

void BattleController::ReturnImageAfterSilence() {
  for (BattleSkill* button : SkillButtons())
    if (button->IsLocked) button->Lock(false);
}

// ---------------------------------------------------------------------------------------------
// Round playback: the skills step, the exchange of blows, the bars, then updateFocus.

GameObject* BattleController::ShowText(GameObject* log, const std::string& text,
                                       engine::Vector3 local, const engine::Color* colour) {
  GameObject* templ = DamageTemplate.get();
  // Null tells the caller that no text was made.
  if (templ == nullptr || log == nullptr) return nullptr;
  GameObject& copy = engine::Instantiate(*templ, &log->transform());
  copy.SetActive(true);
  // An object with a RectTransform is placed by its anchored position, which has no depth; others
  // take all three coordinates.
  if (auto* rect = dynamic_cast<engine::RectTransform*>(&copy.transform()))
    rect->SetAnchoredPosition({local.x, local.y});
  else
    copy.transform().SetLocalPosition(local);
  if (auto* t = copy.GetComponentInChildren<engine::ui::Text>(true)) {
    t->text = text;
    // Without a colour the template's own stays.
    if (colour != nullptr) t->color = *colour;
  }
  return &copy;
}

// ---------------------------------------------------------------------------------------------
// End of the battle and leaving

engine::Routine BattleController::isFinished() {
  const auto held = MainController::battle;
  const int members = held && held->firstTeam ? static_cast<int>(held->firstTeam->size()) : 1;
  // The wait shrinks as the first team grows: one fighter gives 4 seconds, three give 2, and five
  // or more give none.
  co_await engine::WaitForSeconds{static_cast<float>(std::max(0, 5 - members))};
  for (GameObject* effect : GameObject::FindGameObjectsWithTag("Effects"))
    engine::Object::Destroy(effect);
  Show(playerSprite, false);
  Show(enemySprite, false);
  Show(TeamInfoWindow, false);
  Show(AliasPanel, false);
  Show(afterBattleWindow, true);
  // Read again after the wait, as the held battle may have been replaced or dropped meanwhile.
  const auto battle = MainController::battle;
  if (!battle) co_return;
  const std::string me = MyId();
  GameObject* window = afterBattleWindow.get();
  DropScript* drops = window ? window->GetComponent<DropScript>() : nullptr;
  // The drops are filled in once. Each map is keyed by account id, and only my own share is taken.
  if (drops != nullptr && !drops->DropIsSet) {
    if (battle->goldDrop)
      if (const auto* gold = battle->goldDrop->Find(me)) drops->SetGoldDrop(*gold);
    if (battle->itemDrop)
      if (const auto* items = battle->itemDrop->Find(me); items && *items)
        drops->SetDropItems(**items);
    if (battle->consumablesDrop)
      if (const auto* c = battle->consumablesDrop->Find(me); c && *c)
        drops->SetDropConsumables(**c);
    drops->DropIsSet = true;
  }
  if (battle->roundInfo && battle->roundInfo->playersBattleStatistics)
    if (const auto* stats = battle->roundInfo->playersBattleStatistics->Find(me); stats && *stats) {
      if (auto* t = PlayerDamage.get()) t->text = (*stats)->damageDeal.value_or("0");
      if (auto* t = PlayerExp.get()) t->text = (*stats)->getEXP.value_or("0");
    }
  // winnerTeam is 0 for a draw and otherwise the team's number, so myTeam 2 with winnerTeam 1
  // gives LOSE.
  const std::string outcome = battle->winnerTeam == 0        ? "DRAW"
                              : battle->winnerTeam == myTeam ? "WIN"
                                                             : "LOSE";
  if (drops != nullptr) {
    drops->SetWinner(outcome);
  } else if (auto* t = WinnerText.get()) {
    t->text = outcome;
  }
  if (outcome == "WIN") {
    if (drops != nullptr) drops->RunFirework();
    if (auto* animator = PlayerAnimator.get()) animator->SetTrigger("Victory");
  } else if (drops != nullptr) {
    // Without a win there is no advert button, and the reward counts as shown already.
    if (GameObject* ad = drops->AdButton.get()) ad->SetActive(false);
    drops->RewardShown = true;
  }
}

void BattleController::SaveBattleCount() {
  const int count = PlayerPrefs::GetInt("BattleCount", 0);
  const auto& hero = MainController::character;
  const bool premium = hero && hero->premium && hero->premium->active;
  // A count of 0 between adverts means no adverts.
  const int every = Configuration::countBattleForADS;
  // With a setting of 3 the first two battles store 1 and 2; at the third 2 + 1 reaches 3, the
  // advert is shown and the count returns to 0. adsIsShow keeps one screen from showing two.
  if (MainController::battle && hero && !hero->noAds && !premium && every > 0 &&
      count + 1 >= every && !adsIsShow) {
    adsIsShow = true;
    PlayerPrefs::SetInt("BattleCount", 0);
    services::Advertising::Show(services::AdKind::Interstitial);
    return;
  }
  // Battles are counted even for heroes who see no adverts.
  PlayerPrefs::SetInt("BattleCount", count + 1);
}

void BattleController::CloseBattleScene() {
  // Returns to the stored screen unchanged, unlike LoadPrevScene, which goes to "Arena" when that
  // screen was "Castle".
  engine::SceneManager::LoadScene(PlayerPrefs::GetString("PreviousScene", "World"));
}

void BattleController::LoadPrevScene() {
  const std::string previous = PlayerPrefs::GetString("PreviousScene", "World");
  engine::SceneManager::LoadScene(previous == "Castle" ? "Arena" : previous);
}

void BattleController::OnDestroy() {
  try {
    // Has to run before the battle is cleared, since the advert test asks whether one is held.
    // Clearing it lets the next screen's SetUp wait for its own battle.
    SaveBattleCount();
    MainController::battle = nullptr;
  } catch (const std::exception& e) {
    CrashLog::RecordException(e);
  }
}

void BattleController::Reflect(engine::TypeBuilder& t) {
  // The strings repeat the members' spelling exactly, odd ones such as HeadBlcok included, and the
  // compiler does not check them against each other. Round state such as roundHit or ManualAlias
  // is not listed.
  t.Field("background", &BattleController::background)
      .Field("playerSprite", &BattleController::playerSprite)
      .Field("enemySprite", &BattleController::enemySprite)
      .Field("PlayerAnimator", &BattleController::PlayerAnimator)
      .Field("EnemyAnimator", &BattleController::EnemyAnimator)
      .Field("avatarPlayer", &BattleController::avatarPlayer)
      .Field("avatarEnemy", &BattleController::avatarEnemy)
      .Field("HPPlayer", &BattleController::HPPlayer)
      .Field("MPPlayer", &BattleController::MPPlayer)
      .Field("HPEnemy", &BattleController::HPEnemy)
      .Field("MPEnemy", &BattleController::MPEnemy)
      .Field("HPtextPlayr", &BattleController::HPtextPlayr)
      .Field("MPtextPlayr", &BattleController::MPtextPlayr)
      .Field("HPtextEnemy", &BattleController::HPtextEnemy)
      .Field("MPtextEnemy", &BattleController::MPtextEnemy)
      .Field("namePlayer", &BattleController::namePlayer)
      .Field("nameEnemy", &BattleController::nameEnemy)
      .Field("PlayerRating", &BattleController::PlayerRating)
      .Field("EnemyRating", &BattleController::EnemyRating)
      .Field("PlayerLvl", &BattleController::PlayerLvl)
      .Field("EnemyLvl", &BattleController::EnemyLvl)
      .Field("round", &BattleController::round)
      .Field("timer", &BattleController::timer)
      .Field("readyButton", &BattleController::readyButton)
      .Field("toggleGroupBlock", &BattleController::toggleGroupBlock)
      .Field("toggleGroupHit", &BattleController::toggleGroupHit)
      .Field("secondWeapontoggleGroupHit", &BattleController::secondWeapontoggleGroupHit)
      .Field("HeadBlcok", &BattleController::HeadBlcok)
      .Field("NeckBlcok", &BattleController::NeckBlcok)
      .Field("BodyBlcok", &BattleController::BodyBlcok)
      .Field("BeltBlcok", &BattleController::BeltBlcok)
      .Field("LegsBlcok", &BattleController::LegsBlcok)
      .Field("SkillPanel", &BattleController::SkillPanel)
      .Field("SkillContent", &BattleController::SkillContent)
      .Field("LeftPanel", &BattleController::LeftPanel)
      .Field("RightPanel", &BattleController::RightPanel)
      .Field("AliasPanel", &BattleController::AliasPanel)
      .Field("FrontImage", &BattleController::FrontImage)
      .Field("afterBattleWindow", &BattleController::afterBattleWindow)
      .Field("TeamInfoWindow", &BattleController::TeamInfoWindow)
      .Field("DamageTemplate", &BattleController::DamageTemplate)
      .Field("PlayerLogObj", &BattleController::PlayerLogObj)
      .Field("EnemyLogObj", &BattleController::EnemyLogObj)
      .Field("DeathVFX", &BattleController::DeathVFX)
      .Field("HitVFX", &BattleController::HitVFX)
      .Field("CriticalVFX", &BattleController::CriticalVFX)
      .Field("BlockVFX", &BattleController::BlockVFX)
      .Field("MagicHitVFX", &BattleController::MagicHitVFX)
      .Field("audioSource", &BattleController::audioSource)
      .Field("SkillPref", &BattleController::SkillPref)
      .Field("BuffPref", &BattleController::BuffPref)
      .Field("BuffContent", &BattleController::BuffContent)
      .Field("EnemyBuffContent", &BattleController::EnemyBuffContent)
      .Field("WinnerText", &BattleController::WinnerText)
      .Field("PlayerDamage", &BattleController::PlayerDamage)
      .Field("PlayerExp", &BattleController::PlayerExp);
  // These methods can be reached by name, so a search for C++ callers alone does not show all
  // their uses.
  t.Method("ReadyToBattle", &BattleController::ReadyToBattle)
      .Method("updateCheckBox", &BattleController::updateCheckBox)
      .Method("updateCheckBoxHit", &BattleController::updateCheckBoxHit)
      .Method("CloseBattleScene", &BattleController::CloseBattleScene)
      .Method("LoadPrevScene", &BattleController::LoadPrevScene);
}

}  // namespace velmora
