// BattleController's round playback: the skills each side used, then the exchange of blows 0.7 s
// apart with floating texts, effects and sounds, deaths, and the bars sliding to the new values;
// the playback ends with updateFocus, which reports it to the server once per round. Only the
// two fighters on screen are played; other fighters' results are skipped.
#include <algorithm>
#include <string>

#include "base/CrashLog.h"
#include "base/Log.h"
#include "client/battle/BattleController.h"
#include "client/core/MainController.h"
#include "client/presentation/AssetsStorage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"

namespace velmora {

using engine::GameObject;

namespace {

constexpr float kBlowSpacing = 0.7f;
constexpr float kSkillListTime = 2.f;
constexpr float kAfterSkills = 1.f;
constexpr float kCastTime = 1.f;
constexpr float kEffectLifetime = 5.f;
// Effects at a figure burst at its chest, this far above its feet (the figures' pivot).
constexpr float kChestHeight = 1.3f;

const engine::Color kBuffColour{209 / 255.f, 214 / 255.f, 163 / 255.f, 1};
const engine::Color kDebuffColour{63 / 255.f, 219 / 255.f, 211 / 255.f, 1};
const engine::Color kFailedColour{219 / 255.f, 139 / 255.f, 63 / 255.f, 1};
const engine::Color kHealthColour{111 / 255.f, 1, 70 / 255.f, 1};
const engine::Color kManaColour{56 / 255.f, 152 / 255.f, 214 / 255.f, 1};
const engine::Color kDispelEnemyColour{11 / 255.f, 133 / 255.f, 120 / 255.f, 1};
const engine::Color kDispelAllyColour = kBuffColour;
const engine::Color kCriticalColour{1, 0, 0, 1};

// A missing character and one without an account id both give an empty string, so callers need no
// null check before a lookup.
std::string Id(const Ptr<VelmoraCharacter>& c) {
  return c ? c->accountId.value_or("") : std::string();
}

// Null stands for no battle, no results, no fighter or no entry for him, so one test covers them
// all. The pointer is borrowed from the battle and keeps nothing alive: look it up again after a
// wait instead of holding it.
const RoundResult* ResultOf(const Battle* battle, const Ptr<VelmoraCharacter>& who) {
  if (battle == nullptr || !battle->roundResults || !who) return nullptr;
  const Ptr<RoundResult>* r = battle->roundResults->Find(Id(who));
  return r ? r->get() : nullptr;
}

// A figure that is gone yields the zero vector, so a text can still be placed.
engine::Vector3 At(const engine::Ref<GameObject>& o) {
  GameObject* g = o.get();
  return g ? g->transform().position() : engine::Vector3{};
}

// A null colour leaves the text in the colour it already has.
void SetText(GameObject* o, const std::string& text, const engine::Color* colour) {
  if (o == nullptr) return;
  if (auto* t = o->GetComponentInChildren<engine::ui::Text>(true)) {
    t->text = text;
    if (colour != nullptr) t->color = *colour;
  }
}

// The effect with the skill's number; a zero number is noted for the content's maintainers.
void Effect(int id, bool onPlayerSide, const Skill& s, const char* which, bool quietWhenZero) {
  // quietWhenZero silences only the note; with a zero number no effect is requested either way.
  if (id == 0) {
    if (!quietWhenZero)
      base::CrashLog::SetCustomKey("Skill_ID_" + std::to_string(s.baseSkillId),
                                   std::string(which) + " is 0");
    return;
  }
  AssetsStorage::GetEffect(id, onPlayerSide, nullptr);
}

}  // namespace

// A copy of an effect template at a figure's chest, drawn above the figures, for five seconds.
void BattleController::InitiVFX(const engine::Ref<GameObject>& effect, GameObject* figure) {
  GameObject* templ = effect.get();
  if (templ == nullptr || figure == nullptr) return;
  const engine::Vector3 at = figure->transform().position();
  GameObject& copy = engine::Instantiate(*templ, {at.x, at.y + kChestHeight, 0}, {0, 0, 0});
  // Activated explicitly, because the template itself may be kept inactive.
  copy.SetActive(true);
  for (auto* r : copy.GetComponentsInChildren<engine::world::SpriteRenderer>(true))
    r->sortingOrder = 1000;
  engine::Object::Destroy(&copy, kEffectLifetime);
}

// The flag names the acting side, so the text lands on the other side's log: true gives
// EnemyLogObj. Heals, buffs and other texts meant for the caster pass the negated flag. The text
// is created empty, and SetText fills it in.
GameObject* BattleController::GetDamageObj(bool isPlayer) {
  const engine::Vector3 p = At(playerSprite), e = At(enemySprite);
  if (isPlayer) return ShowText(EnemyLogObj.get(), "", {p.x + 5, e.y + 10, 0});
  return ShowText(PlayerLogObj.get(), "", {e.x - 5, e.y + 10, 0});
}

// ---- sounds ----

void BattleController::PlayBattleSound(const Ptr<VelmoraCharacter>& character, ResultType type) {
  if (!character || !character->skinSounds) return;
  const SkinSound& s = *character->skinSounds;
  // The sounds belong to the fighter who is struck, so callers pass the defender and the outcome
  // of the blow.
  int id = -1;
  switch (type) {
    case ResultType::DAMAGE:
    case ResultType::CRITICAL:
      id = s.hurtSound;
      break;
    case ResultType::BLOCK:
      id = s.blockSound;
      break;
    case ResultType::PARRY:
      id = s.parrySound;
      break;
    case ResultType::EVASION:
      id = s.evasionSound;
      break;
    // Silent here because CounterAttack plays its own sound for this outcome.
    case ResultType::COUNTERATTACK:
      return;
  }
  PlayBattleSound(std::to_string(id));
}

void BattleController::PlayBattleSound(const std::string& soundId) {
  engine::audio::AudioSource* source = audioSource.get();
  if (source == nullptr) return;
  // Noted before the clip is looked up, so the field names the last sound asked for even if none
  // was found. Battle and spell sounds share one source, and a later sound takes over its clip.
  lastSound = "battle " + soundId;
  if (auto clip = AssetsStorage::GetBattleSound(soundId)) {
    source->clip = clip;
    source->Play();
  }
}

void BattleController::PlaySpellSound(const Ptr<Skill>& skill) {
  engine::audio::AudioSource* source = audioSource.get();
  if (source == nullptr || !skill) return;
  lastSound = "spell " + std::to_string(skill->skillSound);
  if (auto clip = AssetsStorage::GetSpellSound(std::to_string(skill->skillSound))) {
    source->clip = clip;
    source->Play();
  }
}

// ---- skills ----

engine::Routine BattleController::HandleSkillRoundInfo() {
  UpdateAllBufss();
  const auto battle = MainController::battle;
  // The player's skills play before the enemy's. An actor without skill results is passed over and
  // costs no time.
  for (const bool isPlayer : {true, false}) {
    const Ptr<VelmoraCharacter> actor = isPlayer ? player : currentEnemy;
    const RoundResult* r = ResultOf(battle.get(), actor);
    if (r == nullptr || !r->skillsResults) continue;
    const std::string shown[] = {Id(player), Id(currentEnemy)};
    // A copy: the held battle may be replaced while the skills play.
    const auto lists = *r->skillsResults;
    for (const auto& [target, list] : lists) {
      // Lists are keyed by the target's account id; only those aimed at one of the two shown
      // fighters are played.
      if (target != shown[0] && target != shown[1]) continue;
      StartCoroutine(AnimateSkill(isPlayer ? PlayerAnimator : EnemyAnimator,
                                  list.value_or(std::vector<Ptr<SkillResult>>{}), isPlayer));
      // A fixed time per list, whatever its length. AnimateSkill runs beside this routine at one
      // second per result, so a list of three is still playing when the next list starts at two
      // seconds.
      co_await engine::WaitForSeconds{kSkillListTime};
    }
  }
  // Reached even when nobody used a skill, so the blows start at least one second after the
  // round's playback begins.
  co_await engine::WaitForSeconds{kAfterSkills};
}

engine::Routine BattleController::AnimateSkill(Ref<engine::world::Animator> animator,
                                               std::vector<Ptr<SkillResult>> results,
                                               bool isPlayer) {
  (void)animator;  // the side's animator is looked up again after every wait
  for (const auto& result : results) {
    if (!result) continue;
    // The cast is started without being awaited; the wait below gives it time before the sound and
    // the text appear.
    StartCoroutine(SpellCast(isPlayer, result->charactersSkill));
    co_await engine::WaitForSeconds{kCastTime};
    PlaySpellSound(result->charactersSkill);
    SkillDamageLog(result, isPlayer);
  }
  // The bars move once the whole list has been shown, not after each skill.
  StartCoroutine(SetPlayerHealth());
  StartCoroutine(SetEnemyHealth());
}

// The skill is taken by value so that the coroutine holds its own reference to it.
engine::Routine BattleController::SpellCast(bool isPlayer, Ptr<Skill> skill) {
  engine::world::Animator* a = (isPlayer ? PlayerAnimator : EnemyAnimator).get();
  if (a != nullptr && skill) {
    if (skill->type == SkillsType::BUFF) {
      a->SetTrigger("Victory");
    } else if (skill->type == SkillsType::INSTANT && skill->damageType == DamageType::PHYSICAL) {
      // Only instant physical skills use the charged blow; other instant skills, debuffs and the
      // remaining types fall through to Cast.
      a->SetTrigger("ChargeHit");
    } else {
      a->SetTrigger("Cast");
    }
  }
  co_return;
}

bool BattleController::SkillDamageLog(const Ptr<SkillResult>& result, bool isPlayer) {
  if (!result || !result->charactersSkill) return false;
  const Skill& s = *result->charactersSkill;
  if (!result->success) {
    // The failure is shown where the skill was aimed: over the opponent for an enemy-targeted
    // skill, over the caster for the others.
    const bool onTarget = s.targetType == SkillsTarget::ENEMY;
    SetText(GetDamageObj(onTarget ? isPlayer : !isPlayer), "SKILL FAILED", &kFailedColour);
    PlayBattleSound("0");
    return false;
  }
  switch (s.type) {
    case SkillsType::BUFF:
      // True means the kind has already shown its own text and effect, so the generic name is
      // skipped: a buff of kind HEAL worth 30 shows + 30 HP instead of its name.
      if (SkillKindHandler(result, isPlayer)) break;
      SetText(GetDamageObj(!isPlayer), s.name.value_or(""), &kBuffColour);
      Effect(s.animationIdOnPlayer, isPlayer, s, "animationIdOnPlayer", false);
      break;
    // With a maxDuration of 3, the silence test below lets durations 3 and 2 through and drops 1.
    case SkillsType::DEBUFF:
      if (SkillKindHandler(result, isPlayer)) break;
      // A silence is shown only in the round it starts.
      if (s.kind == SkillsKind::SILENCE && s.duration < s.maxDuration - 1) break;
      SetText(GetDamageObj(isPlayer), s.name.value_or(""), &kDebuffColour);
      Effect(s.animationIdOnEnemy, !isPlayer, s, "animationIdOnEnemy", false);
      break;
    case SkillsType::INSTANT:
      // The answer is ignored: an instant skill of a kind without a case shows nothing, yet the
      // method still returns true.
      SkillKindHandler(result, isPlayer);
      break;
    default:
      break;
  }
  return true;
}

// Shows the texts and effects particular to a kind and returns whether it had a case for it. False
// tells the buff and debuff branches of SkillDamageLog to show the skill's name instead.
bool BattleController::SkillKindHandler(const Ptr<SkillResult>& result, bool isPlayer) {
  if (!result || !result->charactersSkill) return false;
  const SkillResult& r = *result;
  const Skill& s = *r.charactersSkill;
  // Here playerSide means the caster's side and enemySide the opponent's. When the enemy casts,
  // isPlayer is false and both flip.
  const auto playerSide = [&](bool quiet) {
    Effect(s.animationIdOnPlayer, isPlayer, s, "animationIdOnPlayer", quiet);
  };
  const auto enemySide = [&](bool quiet) {
    Effect(s.animationIdOnEnemy, !isPlayer, s, "animationIdOnEnemy", quiet);
  };
  // Damage thrown back hits the caster, hence the negated flags for both the burst and the text.
  // Zero means nothing came back and shows nothing.
  const auto returned = [&] {
    if (r.returnDamage == 0) return;
    AnimatationPlayerOnSkillDamage(!isPlayer);
    SetText(GetDamageObj(!isPlayer), "RETURNED " + std::to_string(r.returnDamage), nullptr);
  };
  const std::string name = s.name.value_or("");
  switch (s.kind) {
    case SkillsKind::DAMAGE:
    case SkillsKind::LIFESTEAL: {
      AnimatationPlayerOnSkillDamage(isPlayer);
      const bool critical = r.resultType == ResultType::CRITICAL;
      SetText(GetDamageObj(isPlayer), name + " " + std::to_string(r.damage),
              critical ? &kCriticalColour : nullptr);
      playerSide(true);
      // A missing effect on the opponent is accepted for plain damage but noted for a lifesteal.
      enemySide(s.kind == SkillsKind::DAMAGE);
      if (s.kind == SkillsKind::LIFESTEAL)
        SetText(GetDamageObj(!isPlayer), "+ " + std::to_string(r.heal) + " HP", &kHealthColour);
      returned();
      return true;
    }
    // For the steals, damage is what the opponent lost and heal what the caster gained; the two
    // may differ, so both are shown.
    case SkillsKind::MANASTEAL:
      SetText(GetDamageObj(isPlayer), "- " + std::to_string(r.damage) + " MP", &kManaColour);
      SetText(GetDamageObj(!isPlayer), "+ " + std::to_string(r.heal) + " MP", &kManaColour);
      playerSide(false);
      enemySide(false);
      return true;
    // Handled even when nothing was dispelled, so the caller does not put the skill's name up as
    // if it had worked.
    case SkillsKind::DESPELL:
      if (r.depeledSkill && s.targetType == SkillsTarget::ENEMY) {
        SetText(GetDamageObj(isPlayer), "DESPELL " + r.depeledSkill->name.value_or(""),
                &kDispelEnemyColour);
        enemySide(false);
      } else if (r.depeledSkill && s.targetType == SkillsTarget::ALLIES) {
        SetText(GetDamageObj(!isPlayer), "DESPELL " + r.depeledSkill->name.value_or(""),
                &kDispelAllyColour);
        playerSide(false);
      }
      return true;
    // The amount restored travels in the damage field here, not in heal; the same holds for
    // MANA_RESTORE.
    case SkillsKind::HEAL:
      SetText(GetDamageObj(!isPlayer), "+ " + std::to_string(r.damage) + " HP", &kHealthColour);
      playerSide(false);
      return true;
    case SkillsKind::MANA_RESTORE:
      SetText(GetDamageObj(!isPlayer), "+ " + std::to_string(r.damage) + " MP", &kManaColour);
      playerSide(false);
      return true;
    case SkillsKind::MANA_BURN:
      SetText(GetDamageObj(isPlayer), "- " + std::to_string(r.damage) + " MP", &kManaColour);
      playerSide(true);
      enemySide(false);
      return true;
    default:
      return false;
  }
}

// The flag is the side that dealt the damage, so the burst appears on the opposite figure. The
// empty check also keeps the modulo below from dividing by zero.
void BattleController::AnimatationPlayerOnSkillDamage(bool isPlayer) {
  if (MagicHitVFX.empty()) return;
  InitiVFX(MagicHitVFX[random() % MagicHitVFX.size()],
           (isPlayer ? enemySprite : playerSprite).get());
}

// ---- the exchange of blows ----

engine::Routine BattleController::DamageAnimation() {
  // Awaited in full, so no blow starts before the skill lists have had their time.
  co_await HandleSkillRoundInfo();
  // Read after the skills' waits, so a battle that arrived meanwhile is the one played. Holding it
  // here keeps it alive for the checks below.
  const auto battle = MainController::battle;
  // A list that is present but empty still counts as an attack; only an absent one means the
  // fighter did not strike.
  const auto attacks = [&](const Ptr<VelmoraCharacter>& who) {
    const RoundResult* r = ResultOf(battle.get(), who);
    return r != nullptr && r->instantResults.has_value();
  };
  // The player strikes first if he attacks at all, and animationPlayer then hands over to the
  // enemy. Each path must reach updateFocus exactly once: directly here, at the end of
  // animationPlayer when the enemy does not attack, or at the end of animationEnemy. A new branch
  // has to keep to that.
  if (!battle || !battle->roundResults || battle->roundResults->empty()) {
    updateFocus();
  } else if (attacks(player)) {
    co_await Attack(true);
    StartCoroutine(animationPlayer());
  } else if (attacks(currentEnemy)) {
    co_await Attack(false);
    StartCoroutine(animationEnemy());
  } else {
    updateFocus();
  }
  // Started as soon as the opening attack has been released; the blows go on in coroutines of
  // their own.
  StartCoroutine(SetPlayerHealth());
  StartCoroutine(SetEnemyHealth());
}

// The attack of one side: the wind-up, the release and the arrow.
engine::Routine BattleController::Attack(bool isPlayer) {
  if (engine::world::Animator* a = (isPlayer ? PlayerAnimator : EnemyAnimator).get()) {
    a->SetBool("Ready", true);
    a->SetTrigger("Slash");
    // Charge 1 belongs to the wind-up and 2 to the release, so the wait for the clip has to lie
    // between them.
    a->SetInteger("Charge", 1);
    a->SetTrigger("Attack");
    const float clip = a->currentClipLength();
    if (clip > 0) co_await engine::WaitForSeconds{clip};
  }
  // The animator is fetched again after each wait because the figure may have gone in the
  // meantime; the attack then carries on without it.
  if (engine::world::Animator* a = (isPlayer ? PlayerAnimator : EnemyAnimator).get())
    a->SetInteger("Charge", 2);
  co_await Arrow(isPlayer ? playerSprite : enemySprite, false);
  if (engine::world::Animator* a = (isPlayer ? PlayerAnimator : EnemyAnimator).get())
    a->SetBool("Ready", false);
}

engine::Routine BattleController::Arrow(ObjectRef figure, bool revert) {
  (void)revert;  // always false
  if (GameObject* f = figure.get())
    if (engine::Component* bow = f->GetComponent("Bow")) bow->SendMessage("Launch");
  // One frame passes whether or not the figure has a bow.
  co_await engine::NextFrame{};
}

// Returns a copy, so the blows outlast a change of battle during the playback. A missing result,
// target or list gives an empty vector, and then no blow is scheduled.
std::vector<Ptr<InstantResult>> BattleController::BlowsOf(
    const Ptr<VelmoraCharacter>& actor, const Ptr<VelmoraCharacter>& target) const {
  const RoundResult* r = ResultOf(MainController::battle.get(), actor);
  if (r == nullptr || !r->instantResults || !target) return {};
  const List<Ptr<InstantResult>>* list = r->instantResults->Find(Id(target));
  return list && *list ? **list : std::vector<Ptr<InstantResult>>{};
}

engine::Routine BattleController::animationPlayer() {
  const auto blows = BlowsOf(player, currentEnemy);
  // All blows are scheduled at once and differ only in their delay: three of them land at 0, 0.7
  // and 1.4 s.
  for (std::size_t i = 0; i < blows.size(); ++i)
    StartCoroutine(Delay(kBlowSpacing * static_cast<float>(i), blows[i]));
  if (engine::world::Animator* a = EnemyAnimator.get()) {
    // Waits for the clip the enemy is playing, not for the blows, so later ones can still be
    // pending when his attack begins.
    const float clip = a->currentClipLength();
    if (clip > 0) co_await engine::WaitForSeconds{clip};
  }
  // Looked up only now, since the wait above may have seen another battle put in place.
  const RoundResult* enemy = ResultOf(MainController::battle.get(), currentEnemy);
  if (enemy != nullptr && enemy->instantResults) {
    co_await Attack(false);
    StartCoroutine(animationEnemy());
  } else {
    updateFocus();
  }
}

engine::Routine BattleController::animationEnemy() {
  const auto blows = BlowsOf(currentEnemy, player);
  for (std::size_t i = 0; i < blows.size(); ++i)
    StartCoroutine(DelayEnemy(kBlowSpacing * static_cast<float>(i), blows[i]));
  // Either fighter may have fallen in the round, so both are checked. The test reads the record's
  // HP, not the bar, which may still be sliding down.
  for (const bool side : {true, false}) {
    const auto& r = side ? player : currentEnemy;
    if (r && r->HP == 0) ShowDeath(side);
  }
  // Gives way for a frame only; blows with a longer delay go on after updateFocus has been called.
  co_await engine::NextFrame{};
  updateFocus();
}

engine::Routine BattleController::Delay(float seconds, Ptr<InstantResult> blow) {
  co_await Strike(true, seconds, std::move(blow));
}

engine::Routine BattleController::DelayEnemy(float seconds, Ptr<InstantResult> blow) {
  co_await Strike(false, seconds, std::move(blow));
}

// One blow of the attacker (the player when byPlayer) on the other shown fighter.
engine::Routine BattleController::Strike(bool byPlayer, float seconds, Ptr<InstantResult> blow) {
  // Both animators are resolved at each use, because a pointer kept across the waits could outlive
  // its figure.
  const auto attacker = [this, byPlayer] {
    return (byPlayer ? PlayerAnimator : EnemyAnimator).get();
  };
  const auto defender = [this, byPlayer] {
    return (byPlayer ? EnemyAnimator : PlayerAnimator).get();
  };
  if (auto* a = attacker()) a->SetBool("Ready", true);
  co_await engine::WaitForSeconds{seconds};
  if (!blow) co_return;
  // The defender makes the sound: the player's blow plays from the enemy's set.
  PlayBattleSound(byPlayer ? currentEnemy : player, blow->resultType);
  const std::string part(EnumName(blow->partOfBody));
  GameObject* log = (byPlayer ? EnemyLogObj : PlayerLogObj).get();
  GameObject* figure = (byPlayer ? enemySprite : playerSprite).get();
  const engine::Vector3 p = At(playerSprite), e = At(enemySprite);
  const engine::Vector3 at =
      byPlayer ? engine::Vector3{e.x - 5, e.y + 10, 0} : engine::Vector3{p.x + 5, e.y + 10, 0};
  // Stays null for a counterattack, whose burst comes from CounterAttack and falls on the other
  // figure.
  const std::vector<ObjectRef>* effects = nullptr;
  switch (blow->resultType) {
    case ResultType::DAMAGE:
      ShowText(log, part + " " + std::to_string(blow->damage), at);
      effects = &HitVFX;
      break;
    case ResultType::CRITICAL:
      if (auto* a = attacker()) a->SetTrigger("Jab");
      ShowText(log, part + " CRITICAL " + std::to_string(blow->damage), at, &kCriticalColour);
      effects = &CriticalVFX;
      break;
    case ResultType::BLOCK:
    // None of these carries damage, so the text names the outcome in place of a number.
    case ResultType::PARRY:
    case ResultType::EVASION:
      ShowText(log, part + " " + std::string(EnumName(blow->resultType)), at);
      effects = &BlockVFX;
      break;
    case ResultType::COUNTERATTACK: {
      // The defender jabs back; its strike is shown on the attacker's log.
      if (auto* d = defender()) {
        d->SetTrigger("Jab");
        d->SetInteger("Charge", 1);
        const float clip = d->currentClipLength();
        if (clip > 0) co_await engine::WaitForSeconds{clip};
      }
      if (auto* d = defender()) {
        d->SetInteger("Charge", 2);
        // Only when the player is the one jabbing back does the release clip also play out before
        // the text appears.
        if (!byPlayer) {
          const float clip = d->currentClipLength();
          if (clip > 0) co_await engine::WaitForSeconds{clip};
        }
      }
      // The member carries the amount into CounterAttack. Other blows run at the same time and
      // share it, so no wait may come between these two lines.
      CounterAttackDamage = blow->damage;
      CounterAttack(!byPlayer);
      break;
    }
  }
  if (effects != nullptr && !effects->empty())
    InitiVFX((*effects)[random() % effects->size()], figure);
  if (auto* a = attacker()) a->SetBool("Ready", false);
  StartCoroutine(byPlayer ? SetPlayerHealth() : SetEnemyHealth());
}

// isMine means the player struck back, so the text and the burst go to the enemy; otherwise they
// go to the player.
void BattleController::CounterAttack(bool isMine) {
  if (currentEnemy && currentEnemy->skinSounds)
    PlayBattleSound(std::to_string(currentEnemy->skinSounds->hurtSound));
  const engine::Vector3 p = At(playerSprite), e = At(enemySprite);
  const std::string text = "COUNTERATTACK " + std::to_string(CounterAttackDamage);
  if (isMine) {
    ShowText(EnemyLogObj.get(), text, {p.x + 5, e.y + 10, 0});
  } else {
    ShowText(PlayerLogObj.get(), text, {e.x - 5, e.y + 10, 0});
  }
  if (!CriticalVFX.empty())
    InitiVFX(CriticalVFX[random() % CriticalVFX.size()],
             (isMine ? enemySprite : playerSprite).get());
  StartCoroutine(SetPlayerHealth());
  StartCoroutine(SetEnemyHealth());
}

// ---- bars ----

engine::Routine BattleController::SetPlayerHealth() {
  co_await SlideBars(true);
}
engine::Routine BattleController::SetEnemyHealth() {
  co_await SlideBars(false);
}

// Moves the side's bars one unit per step toward the record's HP and MP.
engine::Routine BattleController::SlideBars(bool isPlayer) {
  // Several slides may run on one bar at once. Each rereads the bar and the record at every step,
  // so together they only move faster and still stop at the same goal, and a value that changes
  // midway is followed.
  for (;;) {
    const auto r = isPlayer ? player : currentEnemy;
    engine::ui::Slider* hp = (isPlayer ? HPPlayer : HPEnemy).get();
    engine::ui::Slider* mp = (isPlayer ? MPPlayer : MPEnemy).get();
    if (!r || hp == nullptr || mp == nullptr) co_return;
    const int hpNow = static_cast<int>(hp->value), mpNow = static_cast<int>(mp->value);
    if (hpNow == r->HP && mpNow == r->MP) co_return;
    // The comparisons count as 0 or 1: from 40 toward 37 the result is 40 + 0 - 1 = 39, and at the
    // goal nothing is added.
    const auto step = [](int now, int goal) {
      return now + (goal > now) - (goal < now);
    };
    if (hpNow != r->HP) {
      hp->value = static_cast<float>(step(hpNow, r->HP));
      if (auto* t = (isPlayer ? HPtextPlayr : HPtextEnemy).get())
        t->text = std::to_string(static_cast<int>(hp->value)) + " / " +
                  std::to_string(static_cast<int>(hp->maxValue));
    }
    if (mpNow != r->MP) {
      mp->value = static_cast<float>(step(mpNow, r->MP));
      if (auto* t = (isPlayer ? MPtextPlayr : MPtextEnemy).get())
        t->text = std::to_string(static_cast<int>(mp->value)) + " / " +
                  std::to_string(static_cast<int>(mp->maxValue));
    }
    // The pace follows the size of the pool: 200 maxHP asks for 5 ms per point, about a second for
    // a full bar before frame times are counted. Mana moves at the same pace. Without a maximum, a
    // frame per step avoids the division by zero.
    if (r->maxHP > 0) {
      co_await engine::WaitForSeconds{1.f / static_cast<float>(r->maxHP)};
    } else {
      co_await engine::NextFrame{};
    }
  }
}

}  // namespace velmora
