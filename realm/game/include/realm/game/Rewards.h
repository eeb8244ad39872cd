#pragma once
// Game events of the players: daily quests and weekly quests renewed on the realm's clock,
// achievements, the daily login calendar, the chests and the rewarded video, premium time. Keeps
// each player's progress in the database and pays rewards once per claim, each claim in one
// transaction. Thread: the realm's event thread only. Holds references that outlive it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Records.h"
#include "realm/game/Battles.h"
#include "realm/game/Content.h"

struct sqlite3;

namespace realm::game {

constexpr std::int64_t kDaySeconds = 86400;
// How long the realm waits between two video payouts of one account.
constexpr std::int64_t kVideoCooldownSeconds = 300;
// How far the time inside a reward payload may be from the realm's clock.
constexpr std::int64_t kPayloadClockSkewSeconds = 300;
// The amount one finished video pays, in crystals.
constexpr int kVideoCrystals = 25;
// How often (realm seconds) the used-payload table drops the payloads that can no longer pass.
constexpr std::int64_t kPayloadPruneSeconds = 60;

// The tables of the game events beyond the game module's own (module name kRewardsModuleName).
constexpr const char* kRewardsModuleName = "game.rewards";
const std::vector<std::string>& RewardSchemaSteps();

// What an accepted encrypted payload proved, which decides how long its salt must be kept:
// a moment (valid only within kPayloadClockSkewSeconds of the realm's clock), the session token
// (valid until the account signs in again) or the account id (valid for ever, so kept).
enum class PayloadScope { Moment = 0, Session = 1, Account = 2 };
struct UsedPayload {
  std::string salt;
  PayloadScope scope = PayloadScope::Account;
};

// The crystal price of a premium purchase of `days` days, or nothing for a duration not sold.
std::optional<int> PremiumPrice(int days);
// Seconds a free chest of that quality waits after an opening, or 0 for a chest never free.
std::int64_t ChestFreePeriod(int quality);

// Why a claim was refused: an HTTP status and a reason for the player or maintainer.
struct Refusal {
  int status = 409;
  std::string code, message;
};

template <class T>
struct Outcome {
  std::optional<T> value;
  std::optional<Refusal> refusal;
  static Outcome Ok(T v) { return {std::move(v), std::nullopt}; }
  static Outcome No(int status, std::string code, std::string message) {
    return {std::nullopt, Refusal{status, std::move(code), std::move(message)}};
  }
};

class Rewards {
 public:
  Rewards(sqlite3* db, const Content& content);

  // The player's events of that kind / type in their current period (rows made as needed).
  std::vector<velmora::PlayerGameEvent> ByKind(std::string_view accountId, int kind,
                                               std::int64_t now);
  std::vector<velmora::PlayerGameEvent> ByType(std::string_view accountId, int type,
                                               std::int64_t now);

  // Counts a finished battle into the quests and achievements of its heroes.
  void CountBattle(const BattleEnded& ended, std::int64_t now);
  // Counts a sign-in into the LOGINS events, once per realm day and account.
  void CountLogin(std::string_view accountId, std::int64_t now);
  // Counts one item bought from a vendor into the ITEMS_BOUGHT events.
  void CountPurchase(std::string_view accountId, std::int64_t templateId, std::int64_t now);

  // Pays a reached quest, achievement or calendar day (the player event's id).
  Outcome<bool> Submit(std::string_view accountId, std::int64_t playerEventId, std::int64_t now);
  // Opens a chest with keys, for free (timer run out) or for crystals; the rewards won.
  // `proofs` are recorded in the same transaction so the payload cannot be used twice.
  Outcome<std::vector<velmora::Reward>> OpenChest(std::string_view accountId,
                                                  std::int64_t playerEventId, bool isFree,
                                                  bool isBuy, std::int64_t now,
                                                  const std::vector<UsedPayload>& proofs);
  // Pays the video's crystals, once per cooldown, while a video event is offered.
  Outcome<bool> VideoPayout(std::string_view accountId, std::int64_t now,
                            const std::vector<UsedPayload>& proofs);
  // Buys premium days; false (nothing changed) when the crystals do not cover the price.
  Outcome<bool> BuyPremium(std::string_view accountId, int days, std::int64_t now,
                           const std::vector<UsedPayload>& proofs);

  // True when one of those payload salts was already used by the account.
  bool SaltUsed(std::string_view accountId, const std::vector<UsedPayload>& proofs) const;
  // Drops every used salt whose payload can no longer be accepted: a moment older than twice the
  // clock skew, a session token from before the account's current session. Account-bound salts
  // stay. In one transaction; every recording of salts also prunes, at most once a minute.
  void PruneUsedPayloads(std::int64_t now);

  // The premium record as the hero carries it: endDays = minutes left, rounded up.
  velmora::Premium PremiumOf(std::string_view accountId, std::int64_t now) const;

 private:
  std::int64_t PeriodOf(const EventDef& def, std::string_view accountId, std::int64_t now);
  std::int64_t CurrentCycle(std::string_view accountId, std::int64_t now);
  velmora::PlayerGameEvent Row(std::string_view accountId, const EventDef& def, std::int64_t period,
                               std::int64_t now);
  const EventDef* Def(std::int64_t id) const;
  velmora::GameEvent Record(const EventDef& def) const;
  velmora::Reward RewardRecord(const RewardDef& r, std::int64_t eventId) const;
  void Pay(std::string_view accountId, const std::vector<RewardDef>& rewards, std::int64_t now);
  void AddProgress(std::string_view accountId, const EventDef& def, int amount, std::int64_t now);
  void EnsureState(std::string_view accountId);
  void RecordSalts(std::string_view accountId, const std::vector<UsedPayload>& proofs,
                   std::int64_t now);
  void DropUsedPayloads(std::int64_t now);
  void CountWhere(std::string_view accountId, EventCounts counts, std::int64_t item,
                  std::int64_t now);

  sqlite3* db_;
  const Content& content_;
  std::int64_t prunedAt_ = 0;  // realm time of the last PruneUsedPayloads from RecordSalts
};

}  // namespace realm::game
