#pragma once
// The realm's running battles: forming them (socket registrations, the admin route, and
// FormBattle for the realm's own callers), taking each fighter's round choice, resolving a round
// when every living fighter is ready or its timer runs out, the playback handshake, the end with
// experience and levels, pushes of the battle and of the heroes, and the reconnection push.
// Every battle is in the database from its first moment (BattleStore) and is rebuilt after a
// restart. Round timers run on the realm's clock; Tick() applies whatever is due.
//
// Thread: the realm's event thread only (handlers, socket callbacks and the tick).
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "protocol/Records.h"
#include "realm/game/ArenaQueue.h"
#include "realm/game/BattleSetup.h"
#include "realm/game/BattleState.h"
#include "realm/game/BattleStore.h"
#include "realm/game/Content.h"
#include "realm/game/SkillBook.h"
#include "realm/server/Clock.h"
#include "realm/server/Request.h"
#include "realm/server/Response.h"
#include "realm/server/Router.h"

struct sqlite3;

namespace realm::game {

class Realtime;

inline constexpr std::chrono::seconds kRoundTime{30};
inline constexpr std::chrono::seconds kPlaybackTime{15};
inline constexpr std::chrono::seconds kTimerRefresh{5};  // an open round's timer text is re-sent

// What the battle's end tells the rest of the realm. `record` is the finished battle about to be
// pushed: a hook may add drops (goldDrop, itemDrop, consumablesDrop) to it.
struct BattleEnded {
  std::string battleId;
  std::int64_t locationId = 0;
  int winnerTeam = 0;                              // 0: a draw
  std::vector<std::string> players;                // every hero in the battle
  std::vector<std::string> winners;                // the heroes of the winning team
  std::vector<std::int64_t> monsters;              // monster ids that fought, one per monster
  std::vector<std::string> firstTeam, secondTeam;  // the heroes of each team
  velmora::BattleType type{};
  velmora::Battle* record = nullptr;  // never null while a hook runs
};

// Who fights: heroes by account id on either side, monsters (ids of monsters.json) on the
// second team.
struct BattleLineUp {
  std::vector<std::string> first, second;
  std::vector<std::int64_t> monsters;
  std::int64_t locationId = 0;
  std::optional<std::uint64_t> seed;  // random when absent
};

struct FormError {
  int status = 400;
  std::string code, message;
};

class Battles {
 public:
  // The hero of an account as stored (with its known skills), without any battle applied.
  using HeroSource = std::function<std::optional<velmora::VelmoraCharacter>(std::string_view)>;
  using EndHook = std::function<void(BattleEnded&)>;

  Battles(sqlite3* db, const Content& content, Clock& clock, Realtime& realtime, HeroSource hero);
  // Rebuilds the battles that were running when the realm stopped, each at its last resolved
  // round with a fresh round timer. Call once, when the realm's parts are all in place.
  void Resume();

  // Socket messages of signed-in sessions.
  void OnRegistration(const std::string& accountId, velmora::Code code);
  void OnCancellation(const std::string& accountId);
  void OnSignedIn(const std::string& accountId);
  // A player who left waits in no queue (a battle already formed goes on without it).
  void OnSignedOut(const std::string& accountId) { LeaveQueues(accountId); }

  // The arena queues (the socket's ONE_TO_ONE / TWO_TO_TWO and the operation RegOnArena).
  enum class ArenaJoin { Queued, AlreadyWaiting, Busy, NoHero };
  // perSide 1 or 2. Busy: in a battle or waiting elsewhere (a boss gathering).
  ArenaJoin JoinArena(const std::string& accountId, int perSide);
  // False when the account waited in no arena queue.
  bool LeaveArena(const std::string& accountId);
  bool InArena(std::string_view accountId) const { return arena_.Contains(accountId); }
  bool InBattle(std::string_view accountId) const { return battleOf_.contains(accountId); }
  // Other waiting lists of the realm (boss gatherings): a hero on one of them is shown
  // registered (reqOnBattle) and may not queue for the arena.
  void AddWaitingList(std::function<bool(std::string_view)> waiting) {
    waiting_.push_back(std::move(waiting));
  }
  bool WaitingElsewhere(std::string_view accountId) const;
  // Whether a battle of that kind is running at the location (a boss being fought).
  bool FightingAt(std::int64_t locationId, velmora::BattleType type) const;

  // POST /battle/ready with the caller's Battle; POST /battle/animationReady.
  Response Ready(const std::string& accountId, const std::string& body);
  Response AnimationReady(const std::string& accountId, const std::string& battleId);

  // A potion or elixir drunk by a hero: why it may not be drunk in that battle now (not the
  // hero's running battle, over, the hero fallen), or nothing.
  std::optional<FormError> CanDrink(std::string_view accountId, std::string_view battleId) const;
  // Rounds resolved so far in a running battle (0 for an unknown one).
  int RoundOf(std::string_view battleId) const;
  // Applies a drink that CanDrink allowed and that is stored, and pushes the battle and heroes.
  void Drink(const std::string& accountId, const std::string& battleId, const Potion& potion);

  // The admin routes: POST /realm-admin/battle/form, POST /realm-admin/clock, GET
  // /realm-admin/battle/replay.
  void RegisterAdmin(Router& router);

  // Forms a battle and pushes it to its heroes; the battle id or why not.
  std::variant<std::string, FormError> FormBattle(const BattleLineUp& lineUp);
  void OnEnded(EndHook hook) { hooks_.push_back(std::move(hook)); }

  // Opens rounds whose playback time ran out, resolves rounds whose timer ran out, and re-sends
  // an open round every few seconds so its timer text counts down on the players' screens.
  void Tick();

  // The hero as pushed while in a battle or a queue: isOnBattle, battleId, reqOnBattle, the
  // battle's health and mana and the skills' cooldowns.
  void Overlay(velmora::VelmoraCharacter& hero) const;

  // For tests and the admin: a running battle.
  const BattleState* Find(std::string_view battleId) const;
  // Every state a stored battle went through, replayed from its start and its choices: the
  // records pushed after each resolved round (timer and readiness left out).
  std::optional<std::vector<velmora::Battle>> Replay(std::string_view battleId) const;

 private:
  enum class Phase { Open, Playback };
  struct Live {
    BattleState state;
    Phase phase = Phase::Open;
    Clock::TimePoint deadline;
    Clock::TimePoint refresh;  // when the open round's timer text is pushed again
    Choices pending;
    std::set<std::string> animated;  // players who reported the playback of the last round
  };

  BattleState Rebuild(const StoredBattle& stored) const;
  std::optional<velmora::VelmoraCharacter> Rested(const std::string& accountId) const;
  void MatchArena();
  void LeaveQueues(const std::string& accountId);
  void Open(Live& live);
  bool AllReady(const Live& live) const;
  bool AllAnimated(const Live& live) const;
  void Resolve(std::string battleId);  // by value: the battle (and its id) may end inside
  // The end: experience, levels, the store, the hooks and the pushes; the battle leaves live_.
  void End(Live& live, bool storeLastRound);
  std::string Timer(const Live& live) const;
  velmora::Battle Record(const Live& live) const;
  void PushBattle(Live& live, const velmora::Battle& record);
  void PushBattle(Live& live) { PushBattle(live, Record(live)); }
  void PushHeroes(const Live& live);

  Response AdminForm(const Request& request);
  Response AdminClock(const Request& request);
  Response AdminReplay(const Request& request);

  const Content& content_;
  Clock& clock_;
  Realtime& realtime_;
  HeroSource hero_;
  SkillCatalog skills_;
  BattleStore store_;
  std::map<std::string, Live, std::less<>> live_;
  std::map<std::string, std::string, std::less<>> battleOf_;  // account -> battle id
  ArenaQueue arena_;                                          // PvP registrations
  std::vector<std::function<bool(std::string_view)>> waiting_;
  std::vector<EndHook> hooks_;
};

}  // namespace realm::game
