/*
 * Runs battles from forming to their end and tells the players' clients about each change. A
 * battle alternates between two phases: in Open the players send choices, Resolve plays the round,
 * and Playback gives clients time to show it before Open begins again. Players' messages move a
 * battle on early, and Tick does so when a deadline passes. live_ holds the running battles and
 * battleOf_ maps each hero to its battle, so both must change together. Each round is stored with
 * its choices, which lets Rebuild restore a battle by playing it again.
 */
#include "realm/game/Battles.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Encoding.h"
#include "base/Log.h"
#include "protocol/Json.h"
#include "protocol/JsonReader.h"
#include "realm/game/BattleDrinks.h"
#include "realm/game/BattleEngine.h"
#include "realm/game/Realtime.h"
#include "realm/server/Encoding.h"

namespace realm::game {

namespace {

using velmora::Code;

constexpr int kMaxTeam = 5;
constexpr int kRestSeconds = 600;  // a resting hero is whole again after ten minutes

// The number of bytes asked for must match the size of the seed, since memcpy reads that many.
std::uint64_t RandomSeed() {
  const std::string bytes = RandomBytes(8);
  std::uint64_t seed = 0;
  std::memcpy(&seed, bytes.data(), sizeof seed);
  return seed;
}

// One boss among the monsters makes it a boss battle. Between heroes the larger team decides, and
// sizes between the named ones go up: 2 against 2 counts as THREE_TO_THREE, and 4 against 1 as
// FIVE_TO_FIVE.
velmora::BattleType TypeOf(const BattleLineUp& l, const Content& content) {
  if (!l.monsters.empty()) {
    for (const auto id : l.monsters) {
      const auto m = content.monsters.find(id);
      if (m != content.monsters.end() && m->second.type == static_cast<int>(velmora::NpcType::BOSS))
        return velmora::BattleType::BOSS;
    }
    return velmora::BattleType::NPC;
  }
  const std::size_t size = std::max(l.first.size(), l.second.size());
  if (size <= 1) return velmora::BattleType::ONE_TO_ONE;
  if (size <= 3) return velmora::BattleType::THREE_TO_THREE;
  return velmora::BattleType::FIVE_TO_FIVE;
}

Response False() {
  return Response::Json(200, "false");
}
Response True() {
  return Response::Json(200, "true");
}

}  // namespace

Battles::Battles(sqlite3* db, const Content& content, Clock& clock, Realtime& realtime,
                 HeroSource hero)
    : content_(content),
      clock_(clock),
      realtime_(realtime),
      hero_(std::move(hero)),
      skills_(content),
      store_(db) {}

// Choices sent for a round that was not yet played are not stored, so players must send them
// again, and the round gets its full time anew. Nothing is sent to clients in the ordinary case;
// OnSignedIn gives each returning player the battle.
void Battles::Resume() {
  // Battles that were running when the realm stopped go on where their last round left them.
  for (const StoredBattle& stored : store_.Unfinished()) {
    try {
      Live live;
      live.state = Rebuild(stored);
      const std::string id = stored.id;
      auto& placed = live_[id] = std::move(live);
      for (const auto& f : placed.state.fighters)
        if (!f.monster) battleOf_[f.id] = id;
      if (placed.state.finished) {
        // The replayed rounds are already in the store, so End is told not to write the last one
        // again. It also removes the battle from live_, after which placed may no longer be used.
        End(placed, false);
      } else {
        placed.phase = Phase::Open;
        placed.deadline = clock_.now() + kRoundTime;
      }
      base::log::Info("Battle {} resumed at round {}", id, stored.rounds.size());
    } catch (const std::exception& e) {
      base::log::Error("Battle {} could not be resumed and stays stopped: {}", stored.id, e.what());
    }
  }
}

// Plays the stored rounds again from the starting fighters. Drinks are applied at the same point
// between rounds at which they were drunk, because they change the state that the next round
// starts from.
BattleState Battles::Rebuild(const StoredBattle& stored) const {
  std::vector<Fighter> first, second;
  for (const auto& f : stored.fighters)
    (f.team == 1 ? first : second).push_back(MakeFighter(skills_, f.record, f.team, f.monster));
  BattleState s = StartBattle(stored.id, stored.seed, stored.type, stored.locationId,
                              std::move(first), std::move(second));
  for (const auto& choices : stored.rounds) {
    ApplyStoredDrinks(s, stored.drinks, s.round, content_);
    ResolveRound(s, choices);
  }
  // Drinks taken after the last stored round have no later round to precede, so they need this
  // extra call.
  ApplyStoredDrinks(s, stored.drinks, s.round, content_);
  return s;
}

// Health and mana return evenly over the rest time, counted from the end of the last battle. A
// hero with 50 of 200 HP who has rested 150 of 600 seconds gains a quarter of the maximum and has
// 100. The result is only returned, not stored, so the same rest is not counted twice.
std::optional<velmora::VelmoraCharacter> Battles::Rested(const std::string& accountId) const {
  auto hero = hero_(accountId);
  if (!hero) return hero;
  const auto since = store_.LastBattleEnd(accountId);
  const double rested =
      since ? std::clamp(static_cast<double>(clock_.NowSeconds() - *since) / kRestSeconds, 0.0, 1.0)
            : 1.0;
  // Rounding up gives a hero at least one point as soon as some rest has passed, and the minimum
  // keeps the sum from going over the maximum.
  hero->HP = std::min(hero->maxHP, hero->HP + static_cast<int>(std::ceil(hero->maxHP * rested)));
  hero->MP = std::min(hero->maxMP, hero->MP + static_cast<int>(std::ceil(hero->maxMP * rested)));
  // A hero must enter battle alive, even straight after a lost one.
  hero->HP = std::max(1, hero->HP);
  return hero;
}

// ---- forming ----

std::variant<std::string, FormError> Battles::FormBattle(const BattleLineUp& l) {
  if (l.first.empty() || (l.second.empty() && l.monsters.empty()))
    return FormError{400, "bad_line_up",
                     "A battle needs heroes on the first team and someone "
                     "(heroes or monsters) on the second."};
  if (static_cast<int>(l.first.size()) > kMaxTeam ||
      static_cast<int>(l.second.size() + l.monsters.size()) > kMaxTeam)
    return FormError{400, "team_too_large", "A team has at most 5 fighters."};
  std::set<std::string> seen;
  std::vector<StartFighter> start;
  const auto addHero = [&](const std::string& account, int team) -> std::optional<FormError> {
    // The set spans both teams, so a hero cannot stand against itself either.
    if (!seen.insert(account).second)
      return FormError{400, "twice", "Account " + account + " is named twice."};
    if (InBattle(account))
      return FormError{409, "in_battle", "Account " + account + " is already in a battle."};
    auto hero = Rested(account);
    if (!hero) return FormError{404, "no_hero", "Account " + account + " has no hero yet."};
    start.push_back({team, false, *hero});
    return std::nullopt;
  };
  for (const auto& a : l.first)
    if (auto e = addHero(a, 1)) return *e;
  for (const auto& a : l.second)
    if (auto e = addHero(a, 2)) return *e;
  std::map<std::int64_t, int> count;
  for (const auto id : l.monsters) {
    const auto m = content_.monsters.find(id);
    if (m == content_.monsters.end())
      return FormError{404, "no_monster", "There is no monster " + std::to_string(id) + "."};
    // The counter starts at 1 for each monster id, which gives two monsters 7 the distinct ids
    // npc-7-1 and npc-7-2.
    start.push_back({2, true, MonsterCharacter(m->second, ++count[id], skills_)});
  }

  StoredBattle stored;
  stored.id = std::string("b") +
              base::Hex(RandomBytes(8));  // appended, not inserted: GCC 12 warns falsely otherwise
  stored.seed = l.seed ? *l.seed : RandomSeed();
  stored.type = TypeOf(l, content_);
  stored.locationId = l.locationId;
  stored.fighters = std::move(start);
  // The battle is stored before it goes live, so a failing write leaves no running battle that
  // could not be resumed.
  store_.Create(stored, clock_.NowSeconds());

  Live live;
  // The state is built from the stored form, just as Resume does it, so both begin from the same
  // numbers.
  live.state = Rebuild(stored);
  live.phase = Phase::Open;
  live.deadline = clock_.now() + kRoundTime;
  auto& placed = live_[stored.id] = std::move(live);
  for (const auto& f : placed.state.fighters)
    if (!f.monster) {
      // A hero now in battle must not be matched a second time from the arena queue.
      LeaveQueues(f.id);
      battleOf_[f.id] = stored.id;
    }
  base::log::Info("Battle {} formed ({}, {} fighters)", stored.id, velmora::EnumName(stored.type),
                  placed.state.fighters.size());
  PushBattle(placed);
  PushHeroes(placed);
  return stored.id;
}

void Battles::OnRegistration(const std::string& accountId, Code code) {
  if (const auto it = battleOf_.find(accountId); it != battleOf_.end()) {
    // Sent again (perhaps after a reconnection): the battle it is in is the answer.
    if (const auto live = live_.find(it->second); live != live_.end()) {
      PushBattle(live->second);
      realtime_.PushHero(accountId);
    }
    return;
  }
  if (code == Code::ONE_TO_ONE_BOT) {
    if (WaitingElsewhere(accountId) || arena_.Contains(accountId)) {
      base::log::Warning("Bot battle for {} not formed: it waits for another battle", accountId);
      return;
    }
    const auto hero = hero_(accountId);
    if (!hero) return;
    // The strongest ordinary monster not above the hero's level (the weakest if all are).
    const Monster* pick = nullptr;
    // The first bot found is the starting pick. With a hero of level 5 and bots of levels 8, 3 and
    // 4, the pick moves from 8 to 3 because 3 fits, then to 4 as the stronger fit. With a hero of
    // level 1 it moves from 8 to 3 and stays there. Equal levels keep the earlier one.
    for (const auto& [id, m] : content_.monsters) {
      if (m.type != static_cast<int>(velmora::NpcType::BOT)) continue;
      const bool fits = m.lvl <= hero->lvl;
      if (pick == nullptr || (fits && (pick->lvl > hero->lvl || m.lvl > pick->lvl)) ||
          (!fits && pick->lvl > hero->lvl && m.lvl < pick->lvl))
        pick = &m;
    }
    if (pick == nullptr) return;
    BattleLineUp l;
    l.first = {accountId};
    l.monsters = {pick->id};
    const auto r = FormBattle(l);
    if (const auto* e = std::get_if<FormError>(&r))
      base::log::Warning("Bot battle for {} not formed: {}", accountId, e->message);
    return;
  }
  if (code != Code::ONE_TO_ONE && code != Code::TWO_TO_TWO) {
    base::log::Warning(
        "Battle registration with code {} from {} dropped: use ONE_TO_ONE, "
        "TWO_TO_TWO or ONE_TO_ONE_BOT",
        velmora::EnumName(code), accountId);
    return;
  }
  JoinArena(accountId, code == Code::ONE_TO_ONE ? 1 : 2);
}

// Other parts of the realm can hold a player waiting for a battle; each of the functions in
// waiting_ answers for one of them.
bool Battles::WaitingElsewhere(std::string_view accountId) const {
  return std::any_of(waiting_.begin(), waiting_.end(),
                     [&](const auto& waiting) { return waiting(accountId); });
}

bool Battles::FightingAt(std::int64_t locationId, velmora::BattleType type) const {
  return std::any_of(live_.begin(), live_.end(), [&](const auto& entry) {
    const BattleState& s = entry.second.state;
    return s.locationId == locationId && s.type == type && !s.finished;
  });
}

// Matching runs at once, so the hero may already be fighting when Queued is returned. The hero is
// pushed here only while still waiting, because FormBattle has already pushed those it placed.
Battles::ArenaJoin Battles::JoinArena(const std::string& accountId, int perSide) {
  if (InBattle(accountId) || WaitingElsewhere(accountId)) return ArenaJoin::Busy;
  if (arena_.Contains(accountId)) return ArenaJoin::AlreadyWaiting;
  const auto hero = hero_(accountId);
  if (!hero) return ArenaJoin::NoHero;
  arena_.Join(perSide, ArenaSeat{accountId, hero->arenaRating, hero->lvl, clock_.now()});
  base::log::Info("{} waits for an arena battle, {} a side (rating {}, level {})", accountId,
                  perSide, hero->arenaRating, hero->lvl);
  MatchArena();
  if (arena_.Contains(accountId)) realtime_.PushHero(accountId);
  return ArenaJoin::Queued;
}

bool Battles::LeaveArena(const std::string& accountId) {
  const bool left = arena_.Leave(accountId);
  if (left) realtime_.PushHero(accountId);
  return left;
}

void Battles::MatchArena() {
  for (const ArenaMatch& m : arena_.Take(clock_.now())) {
    BattleLineUp l;
    l.first = m.first;
    l.second = m.second;
    const auto formed = FormBattle(l);
    // A match can fail here, for example when a hero has entered another battle since it joined.
    // Both sides are then pushed so that their clients are up to date.
    if (const auto* e = std::get_if<FormError>(&formed)) {
      base::log::Warning("Arena battle not formed: {}", e->message);
      for (const auto* team : {&m.first, &m.second})
        for (const auto& a : *team) realtime_.PushHero(a);
    }
  }
}

void Battles::LeaveQueues(const std::string& accountId) {
  arena_.Leave(accountId);
}

// Unlike LeaveArena, this pushes the hero even if it was not waiting, so the client gets an answer
// either way.
void Battles::OnCancellation(const std::string& accountId) {
  LeaveQueues(accountId);
  realtime_.PushHero(accountId);
}

void Battles::OnSignedIn(const std::string& accountId) {
  const auto it = battleOf_.find(accountId);
  if (it == battleOf_.end()) return;
  if (const auto live = live_.find(it->second); live != live_.end()) PushBattle(live->second);
}

// ---- choices ----

Response Battles::Ready(const std::string& accountId, const std::string& body) {
  velmora::Ptr<velmora::Battle> sent;
  try {
    sent = velmora::Decode<velmora::Battle>(body);
  } catch (const velmora::DecodeError& e) {
    return Response::Error(400, "bad_body", std::string("The body is not a Battle: ") + e.what());
  }
  if (!sent || !sent->id)
    return Response::Error(400, "bad_body", "Send the Battle with its id and your choices.");
  const auto it = live_.find(*sent->id);
  if (it == live_.end()) return False();
  Live& live = it->second;
  const Fighter* me = live.state.Find(accountId);
  if (me == nullptr || me->monster || live.state.finished) return False();

  // An entry for another fighter refuses the whole message, even if the player's own entry is
  // valid.
  const auto foreign = [&accountId](const auto& map) {
    if (!map) return false;
    return std::any_of(map->begin(), map->end(),
                       [&accountId](const auto& entry) { return entry.first != accountId; });
  };
  if (foreign(sent->roundDefense) || foreign(sent->roundInstant) || foreign(sent->roundUseSkills))
    return Response::Error(403, "not_your_fighter", "You may only choose for your own hero.");

  Choice c;
  if (sent->roundDefense)
    if (const auto* block = sent->roundDefense->Find(accountId); block && *block) c.block = **block;
  if (sent->roundInstant)
    if (const auto* inst = sent->roundInstant->Find(accountId); inst && *inst) {
      const auto& hit = (*inst)->hitEnemy;
      if (hit && hit->size() > 1)
        return Response::Error(400, "many_targets", "Strike one enemy per round.");
      if (hit && hit->size() == 1) {
        // The map was checked to hold exactly one entry, so its first is the target. A target
        // without a list of parts is kept with no hits and left to CheckChoice.
        const auto& [target, parts] = *hit->begin();
        c.target = target;
        if (parts) c.hits = *parts;
      }
    }
  if (sent->roundUseSkills)
    if (const auto* used = sent->roundUseSkills->Find(accountId); used && *used)
      for (const auto& s : **used) {
        if (!s) return Response::Error(400, "bad_skill", "A used skill is empty.");
        c.skills.push_back(s->id != 0 ? s->id : s->baseSkillId);
      }
  if (const auto error = CheckChoice(live.state, *me, c))
    return Response::Error(error->status, error->code, error->message);

  // A later message replaces the earlier choice as long as the round has not been resolved. A
  // choice sent during Playback is kept for the next round.
  live.pending[accountId] = std::move(c);
  if (live.phase == Phase::Open && AllReady(live)) {
    // Resolve may end the battle and erase it from live_, so live and it must not be used after
    // this call.
    Resolve(it->first);
  } else {
    PushBattle(live);
  }
  return True();
}

// Reports that a client has finished showing the round. When the last living hero has reported,
// the next round opens without waiting for the deadline. A report outside Playback has no effect
// on the phase and is cleared with the next round.
Response Battles::AnimationReady(const std::string& accountId, const std::string& battleId) {
  const auto it = live_.find(battleId);
  if (it == live_.end()) return False();
  Live& live = it->second;
  const Fighter* me = live.state.Find(accountId);
  if (me == nullptr || me->monster) return False();
  live.animated.insert(accountId);
  if (live.phase == Phase::Playback && AllAnimated(live)) Open(live);
  return True();
}

// Monsters and the fallen are not waited for, so this is also true when no hero is left alive.
bool Battles::AllReady(const Live& live) const {
  return std::all_of(
      live.state.fighters.begin(), live.state.fighters.end(),
      [&live](const Fighter& f) { return !f.alive() || f.monster || live.pending.contains(f.id); });
}

bool Battles::AllAnimated(const Live& live) const {
  return std::all_of(live.state.fighters.begin(), live.state.fighters.end(),
                     [&live](const Fighter& f) {
                       return !f.alive() || f.monster || live.animated.contains(f.id);
                     });
}

// ---- rounds ----

void Battles::Open(Live& live) {
  live.phase = Phase::Open;
  live.deadline = clock_.now() + kRoundTime;
  if (AllReady(live)) {
    Resolve(live.state.id);
    return;
  }
  PushBattle(live);
}

// The id is taken by value because callers pass strings that belong to the battle itself, and End
// destroys those.
void Battles::Resolve(std::string battleId) {
  const auto it = live_.find(battleId);
  if (it == live_.end()) return;
  Live& live = it->second;
  BattleState& s = live.state;
  Choices choices;
  // The realm chooses for monsters and for players who did not (a seeded policy, recorded
  // with the round, so a replay needs no generator of its own).
  BattleRandom policy = BattleRandom::ForRound(s.seed, s.round, 2);
  for (const auto& f : s.fighters) {
    if (!f.alive()) continue;
    if (f.monster) {
      choices[f.id] = MonsterChoice(s, f, policy);
    } else if (const auto p = live.pending.find(f.id); p != live.pending.end()) {
      choices[f.id] = p->second;
    } else {
      choices[f.id] = AbsentChoice(s, f, policy);
      base::log::Info("Battle {} round {}: {} did not choose in time; it fights unguarded", s.id,
                      s.round + 1, f.id);
    }
  }
  // ResolveRound moves s.round on, so the round is stored below under its new number.
  ResolveRound(s, choices);
  // Both sets belong to the round just played; left in place, old choices would count as made for
  // the next round.
  live.pending.clear();
  live.animated.clear();
  if (s.finished) {
    // The last round is not stored here: End writes it together with the result.
    End(live, true);
    return;
  }
  store_.AddRound(s.id, s.round, choices);
  live.phase = Phase::Playback;
  live.deadline = clock_.now() + kPlaybackTime;
  PushBattle(live);
  PushHeroes(live);
}

// Works out the rewards, stores the result, runs the hooks and then takes the battle out of the
// maps. The reference live is no longer valid when this returns.
void Battles::End(Live& live, bool storeLastRound) {
  BattleState& s = live.state;
  // Experience: the fallen team's worth (a monster's own, a hero 20 per level) shared by the
  // winning team's heroes.
  std::map<std::string, int> experience;
  BattleEnded ended;
  ended.battleId = s.id;
  ended.locationId = s.locationId;
  ended.winnerTeam = s.winnerTeam;
  ended.type = s.type;
  int worth = 0;
  int sharers = 0;
  for (const auto& f : s.fighters) {
    if (f.monster) {
      ended.monsters.push_back(f.look.Id.value_or(0));
    } else {
      ended.players.push_back(f.id);
      (f.team == 1 ? ended.firstTeam : ended.secondTeam).push_back(f.id);
    }
    // In a draw nobody counts as a winner and no worth is added up, so each hero gains 0.
    if (s.winnerTeam == 0) continue;
    if (f.team != s.winnerTeam) {
      const auto m =
          f.monster ? content_.monsters.find(f.look.Id.value_or(0)) : content_.monsters.end();
      // A monster that the content no longer has is valued like a hero, by its level.
      worth += m != content_.monsters.end() ? m->second.exp : 20 * f.lvl;
    } else if (!f.monster) {
      // Fallen heroes of the winning team share too, since only the team is checked.
      ++sharers;
      ended.winners.push_back(f.id);
    }
  }
  std::vector<HeroResult> results;
  for (const auto& f : s.fighters) {
    if (f.monster) continue;
    // Rounds the share up: a fallen monster worth 50 and a hero of level 3 worth 60 make 110, and
    // three sharers get (110 + 2) / 3 = 37 each.
    const int gained = f.team == s.winnerTeam && sharers > 0 ? (worth + sharers - 1) / sharers : 0;
    experience[f.id] = gained;
    const Progress p = Gain(content_, f.lvl, f.look.Exp, f.look.Points, gained);
    HeroResult r;
    r.accountId = f.id;
    r.lvl = p.lvl;
    r.exp = p.exp;
    r.points = p.points;
    // A fallen hero is stored with 1 HP, not 0.
    r.hp = std::max(1, f.hp);
    r.mp = f.mp;
    if (p.levelled) {
      // A new level starts whole: its maxima are its base plus what stats and items add.
      r.hp = f.maxHP - content_.Level(f.lvl).maxHP + content_.Level(p.lvl).maxHP;
      r.mp = f.maxMP - content_.Level(f.lvl).maxMP + content_.Level(p.lvl).maxMP;
    }
    results.push_back(r);
  }
  // The result is stored before the hooks run, so a failing hook cannot undo it. The stored time
  // is also the one from which rest is counted.
  store_.Finish(s.id, storeLastRound ? s.round : 0, s.lastChoices, s.winnerTeam, results,
                clock_.NowSeconds());

  velmora::Battle record = BattleRecord(
      s, "0:00", [](const Fighter&) { return Readiness{}; }, &experience);
  // The pointer leads to a local record, so a hook must not keep it. While the hooks run, the
  // battle is still in live_ and its heroes are still in battleOf_.
  ended.record = &record;
  for (const auto& hook : hooks_) {
    try {
      hook(ended);
    } catch (const std::exception& e) {
      base::log::Error("A battle-end hook failed for battle {}: {}", s.id, e.what());
    }
  }
  base::log::Info("Battle {} ended after {} rounds; winner team {}", s.id, s.round, s.winnerTeam);
  // Copied because erasing the battle destroys s and its id.
  const std::string id = s.id;
  PushBattle(live, record);
  std::vector<std::string> players = ended.players;
  for (const auto& p : players) battleOf_.erase(p);
  live_.erase(id);
  // The heroes are pushed after the maps are cleared, so that Overlay no longer shows them in
  // battle.
  for (const auto& p : players) realtime_.PushHero(p);
}

void Battles::Tick() {
  const auto now = clock_.now();
  // Only ids are gathered in this loop, since opening or resolving a battle can erase it from
  // live_ and would break the iteration.
  std::vector<std::string> due;
  for (auto& [id, live] : live_) {
    if (now >= live.deadline) {
      due.push_back(id);
    } else if (live.phase == Phase::Open && now >= live.refresh) {
      // Sends the open battle again from time to time, so that the clients' timers stay close to
      // the realm's clock.
      PushBattle(live);
    }
  }
  MatchArena();  // the waiting players' windows widen with the clock
  for (const auto& id : due) {
    const auto it = live_.find(id);
    if (it == live_.end()) continue;
    if (it->second.phase == Phase::Playback) {
      Open(it->second);
    } else {
      Resolve(id);
    }
  }
}

// ---- what the clients see ----

std::string Battles::Timer(const Live& live) const {
  using std::chrono::seconds;
  // Rounding up shows 0:00 only when no time is left: 64.2 seconds become 65 and read 1:05. During
  // Playback the full time of the coming round is shown.
  const auto left = live.phase == Phase::Open
                        ? std::max<std::int64_t>(
                              0, std::chrono::ceil<seconds>(live.deadline - clock_.now()).count())
                        : kRoundTime.count();
  const std::string secs = std::to_string(left % 60);
  return std::to_string(left / 60) + ":" + (secs.size() < 2 ? "0" : "") + secs;
}

velmora::Battle Battles::Record(const Live& live) const {
  const bool playback = live.phase == Phase::Playback;
  return BattleRecord(
      live.state, Timer(live),
      [&](const Fighter& f) {
        if (f.monster || !f.alive()) return Readiness{};
        // While a round is open, its animation counts as finished for each living hero; during
        // Playback it depends on the client's report.
        return Readiness{live.pending.contains(f.id), !playback || live.animated.contains(f.id)};
      },
      nullptr);
}

// The message is encoded once and sent to the heroes of both teams. Each push also puts off the
// next timer refresh, so Tick does not repeat news the clients have just had.
void Battles::PushBattle(Live& live, const velmora::Battle& record) {
  live.refresh = clock_.now() + kTimerRefresh;
  velmora::VelmoraMessage m;
  m.command = velmora::Command::BATTLE;
  m.code = Code::SUCCESS;
  m.battle = std::make_shared<velmora::Battle>(record);
  const std::string text = velmora::Encode(m, {.ignoreNulls = true});
  for (const auto& f : live.state.fighters)
    if (!f.monster) realtime_.SendToAccount(f.id, text);
}

void Battles::PushHeroes(const Live& live) {
  for (const auto& f : live.state.fighters)
    if (!f.monster) realtime_.PushHero(f.id);
}

// ---- potions ----

std::optional<FormError> Battles::CanDrink(std::string_view accountId,
                                           std::string_view battleId) const {
  const auto mine = battleOf_.find(accountId);
  if (mine == battleOf_.end() || mine->second != battleId)
    return FormError{409, "not_in_battle",
                     "You are not fighting in battle " + std::string(battleId) +
                         "; potions are drunk in your running battle."};
  const auto live = live_.find(battleId);
  if (live == live_.end() || live->second.state.finished)
    return FormError{409, "battle_over", "Battle " + std::string(battleId) + " is over."};
  const Fighter* f = live->second.state.Find(std::string(accountId));
  if (f == nullptr || f->monster)
    return FormError{409, "not_in_battle", "You have no hero in this battle."};
  if (!f->alive()) return FormError{409, "fallen", "Your hero has fallen; the dead drink nothing."};
  return std::nullopt;
}

// Gives 0 both before the first round and for a battle that is not running; a caller that must
// tell them apart can ask CanDrink first.
int Battles::RoundOf(std::string_view battleId) const {
  const auto live = live_.find(battleId);
  return live == live_.end() ? 0 : live->second.state.round;
}

// Changes the running state alone and writes nothing to the store. A drink that is not also stored
// would be missing when the battle is rebuilt.
void Battles::Drink(const std::string& accountId, const std::string& battleId,
                    const Potion& potion) {
  const auto live = live_.find(battleId);
  if (live == live_.end()) return;
  Fighter* f = live->second.state.Find(accountId);
  if (f == nullptr || !f->alive()) return;
  DrinkPotion(live->second.state, *f, potion);
  PushBattle(live->second);
  PushHeroes(live->second);
}

// Lays the battle's values over a hero record that is about to be shown. Outside a battle it
// clears the battle fields and tells whether the hero is waiting for one.
void Battles::Overlay(velmora::VelmoraCharacter& hero) const {
  const std::string account = hero.accountId.value_or("");
  const auto it = battleOf_.find(account);
  if (it == battleOf_.end()) {
    hero.onBattle = false;
    hero.battleId.reset();
    hero.isReqOnBattle = arena_.Contains(account) || WaitingElsewhere(account);
    return;
  }
  hero.onBattle = true;
  hero.isReqOnBattle = false;
  hero.battleId = it->second;
  const auto live = live_.find(it->second);
  if (live == live_.end()) return;
  const Fighter* f = live->second.state.Find(account);
  if (f == nullptr) return;
  // The stored hero keeps its values from before the battle until End, so the present ones come
  // from the fighter.
  hero.HP = f->hp;
  hero.MP = f->mp;
  // The hero's own skill records (with their texts), with the battle's cooldowns.
  if (hero.CharactersSkill)
    for (auto& skill : *hero.CharactersSkill)
      if (skill)
        if (const FighterSkill* fs = f->Skill(skill->id)) skill->cooldown = fs->cooldown;
}

// The pointer is valid only while the battle is in live_, and is null for a battle that has ended.
const BattleState* Battles::Find(std::string_view battleId) const {
  const auto it = live_.find(battleId);
  return it == live_.end() ? nullptr : &it->second.state;
}

// Plays a stored battle again, finished or not, and returns a record after each round. Drinks show
// up in the record of the round that follows them. Damaged stored data throws, which AdminReplay
// turns into an error answer.
std::optional<std::vector<velmora::Battle>> Battles::Replay(std::string_view battleId) const {
  const auto stored = store_.Load(battleId);
  if (!stored) return std::nullopt;
  StoredBattle start = *stored;
  start.rounds.clear();
  start.drinks.clear();  // applied below, each after its round
  BattleState s = Rebuild(start);
  std::vector<velmora::Battle> out;
  for (const auto& choices : stored->rounds) {
    ApplyStoredDrinks(s, stored->drinks, s.round, content_);
    ResolveRound(s, choices);
    velmora::Battle b = BattleRecord(
        s, "", [](const Fighter&) { return Readiness{}; }, nullptr);
    // Timer and readiness describe a running battle and mean nothing in a replay.
    b.timer.reset();
    b.roundInfo.reset();
    out.push_back(std::move(b));
  }
  return out;
}

// ---- admin ----

void Battles::RegisterAdmin(Router& router) {
  // The handlers hold this, so the object must outlive the router's use of them.
  router.Add("POST", "/realm-admin/battle/form", [this](const Request& r) { return AdminForm(r); });
  router.Add("POST", "/realm-admin/clock", [this](const Request& r) { return AdminClock(r); });
  router.Add("GET", "/realm-admin/battle/replay",
             [this](const Request& r) { return AdminReplay(r); });
}

// Checks only the shape of the message; keys may be left out, and FormBattle judges whether the
// line-up makes sense.
Response Battles::AdminForm(const Request& request) {
  rapidjson::Document d;
  std::string why;
  if (!velmora::ReadJson(request.body, d, why))
    return Response::Error(400, "bad_body", "The body is not JSON: " + why + ".");
  const char* usage =
      "Send {\"first\": [account ids], \"second\": [account ids], \"monsters\": [monster ids], "
      "\"seed\": number, \"locationId\": number}.";
  if (!d.IsObject()) return Response::Error(400, "bad_body", usage);
  BattleLineUp l;
  for (const char* key : {"first", "second"}) {
    if (!d.HasMember(key)) continue;
    if (!d[key].IsArray()) return Response::Error(400, "bad_body", usage);
    for (const auto& a : d[key].GetArray()) {
      if (!a.IsString() || a.GetStringLength() == 0) return Response::Error(400, "bad_body", usage);
      (std::strcmp(key, "first") == 0 ? l.first : l.second).emplace_back(a.GetString());
    }
  }
  if (d.HasMember("monsters")) {
    if (!d["monsters"].IsArray()) return Response::Error(400, "bad_body", usage);
    for (const auto& m : d["monsters"].GetArray()) {
      if (!m.IsInt64()) return Response::Error(400, "bad_body", usage);
      l.monsters.push_back(m.GetInt64());
    }
  }
  if (d.HasMember("seed")) {
    if (!d["seed"].IsUint64()) return Response::Error(400, "bad_body", usage);
    l.seed = d["seed"].GetUint64();
  }
  if (d.HasMember("locationId")) {
    if (!d["locationId"].IsInt64()) return Response::Error(400, "bad_body", usage);
    l.locationId = d["locationId"].GetInt64();
  }
  const auto r = FormBattle(l);
  if (const auto* e = std::get_if<FormError>(&r))
    return Response::Error(e->status, e->code, e->message);
  // The id consists of a letter and hex digits, so it needs no escaping in the JSON.
  return Response::Json(200, "{\"id\":\"" + std::get<std::string>(r) + "\"}");
}

Response Battles::AdminClock(const Request& request) {
  rapidjson::Document d;
  std::string why;
  if (!velmora::ReadJson(request.body, d, why))
    return Response::Error(400, "bad_body", "The body is not JSON: " + why + ".");
  if (!d.IsObject() || !d.HasMember("advance") || !d["advance"].IsInt64() ||
      d["advance"].GetInt64() < 0 || d["advance"].GetInt64() > 86400 * 365)
    return Response::Error(400, "bad_body",
                           "Send {\"advance\": seconds} (0 to a year) to move the realm's clock.");
  clock_.Advance(std::chrono::seconds(d["advance"].GetInt64()));
  // Ticks at once so that deadlines now passed take effect before the answer. Since new deadlines
  // count from the moved clock, a long jump does not carry a battle through all its rounds.
  Tick();
  return Response::Json(200, "{\"now\":" + std::to_string(clock_.NowSeconds()) + "}");
}

Response Battles::AdminReplay(const Request& request) {
  const std::string* id = request.Query("id");
  if (id == nullptr || id->empty())
    return Response::Error(400, "bad_parameter", "The parameter id (a battle id) is missing.");
  std::optional<std::vector<velmora::Battle>> rounds;
  try {
    rounds = Replay(*id);
  } catch (const std::exception& e) {
    return Response::Error(500, "damaged",
                           std::string("The stored battle is damaged: ") + e.what());
  }
  if (!rounds) return Response::Error(404, "no_battle", "There is no battle " + *id + ".");
  std::string out = "[";
  for (std::size_t i = 0; i < rounds->size(); ++i) {
    if (i > 0) out += ',';
    out += velmora::Encode((*rounds)[i], {.ignoreNulls = true});
  }
  return Response::Json(200, out + "]");
}

}  // namespace realm::game
