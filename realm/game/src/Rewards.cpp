/*
 * Tracks each account's progress on the content's events and pays for them. A player's row is
 * identified by account, event and period; PeriodOf computes the period and Row creates the row on
 * first use, so a new day or calendar cycle simply starts a fresh one. The Count methods raise
 * progress, while Submit, OpenChest, VideoPayout and BuyPremium check the conditions, take any
 * price, record used payloads where there are proofs, and pay within one transaction. Helpers such
 * as Row, AddProgress, Pay and RecordSalts open no transaction and count on the caller's.
 */
#include "realm/game/Rewards.h"

#include <fmt/format.h>

#include <algorithm>

#include "realm/game/Views.h"
#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::game {

namespace {

// GameEventType / GameEventKind / RewardsType / QualityType values as they travel.
constexpr int kTypeRenewable = 0, kTypeQuest = 3;
constexpr int kKindGeneral = 1, kKindChest = 4, kKindDaily = 5, kKindVideo = 6;
constexpr int kKindBattleNpc = 7, kKindBattleBoss = 8, kKindBattleArena = 9, kKindArenaWin = 10,
              kKindNpcWin = 11, kKindBossWin = 12;
constexpr int kRewardItem = 0, kRewardCrystals = 1, kRewardGold = 2, kRewardConsumables = 3,
              kRewardExperience = 4;
// The two key qualities that grant free openings; see ChestFreePeriod.
constexpr int kQualityNormal = 0, kQualityMagic = 1;
constexpr int kNpcBoss = 1;

// Chests, videos and the daily calendar are left out because they keep time by their own timer,
// cooldown and cycle. Requiring a positive periodicity also protects the division in PeriodOf.
bool Renews(const EventDef& def) {
  return def.periodicityInDay > 0 && (def.type == kTypeRenewable || def.type == kTypeQuest) &&
         def.kind != kKindChest && def.kind != kKindVideo && def.kind != kKindDaily;
}

std::string Text(std::string_view v) {
  return std::string(v);
}

}  // namespace

// The default of -1 for last_login_day lies before every real day number, so an account's first
// login after the migration is counted.
const std::vector<std::string>& RewardSchemaSteps() {
  // Shipped steps are never edited; append new ones.
  static const std::vector<std::string> steps = {
      R"(ALTER TABLE game_used_payloads ADD COLUMN scope INTEGER NOT NULL DEFAULT 2;
         CREATE INDEX game_used_payloads_by_age ON game_used_payloads(scope, used_at);
         ALTER TABLE game_reward_state ADD COLUMN last_login_day INTEGER NOT NULL DEFAULT -1;)",
  };
  return steps;
}

// BuyPremium's refusal text names these same lengths, so change both together.
std::optional<int> PremiumPrice(int days) {
  switch (days) {
    case 1:
      return 10;
    case 3:
      return 25;
    case 7:
      return 50;
    case 30:
      return 180;
    default:
      return std::nullopt;
  }
}

// Returns seconds, with 0 for a chest that never opens for free. OpenChest passes -1 for an
// unknown key, which also ends up there.
std::int64_t ChestFreePeriod(int quality) {
  if (quality == kQualityNormal) return 8 * 3600;
  if (quality == kQualityMagic) return 24 * 3600;
  return 0;
}

Rewards::Rewards(sqlite3* db, const Content& content) : db_(db), content_(content) {}

// The pointer leads into content_.events; null means the content no longer has an event that a
// stored row refers to.
const EventDef* Rewards::Def(std::int64_t id) const {
  for (const EventDef& d : content_.events)
    if (d.id == id) return &d;
  return nullptr;
}

// Later updates of game_reward_state would silently change nothing without a row. An existing row
// keeps its values.
void Rewards::EnsureState(std::string_view accountId) {
  Statement(db_, "INSERT INTO game_reward_state(account_id) VALUES(?) ON CONFLICT DO NOTHING")
      .Bind(1, accountId)
      .Run();
}

// Not a pure read: it may create the state row and move the calendar on. If all days of cycle 2
// are claimed, the last on day 100, it returns 2 for the rest of day 100, and on day 101 it stores
// and returns 3.
std::int64_t Rewards::CurrentCycle(std::string_view accountId, std::int64_t now) {
  EnsureState(accountId);
  Statement q(db_,
              "SELECT daily_cycle, last_daily_day FROM game_reward_state WHERE account_id = ?");
  q.Bind(1, accountId);
  if (!q.Step()) return 0;
  const std::int64_t cycle = q.Int(0), lastDay = q.Int(1);
  // A finished calendar starts again on the first day after its last claim.
  int days = 0, claimed = 0;
  for (const EventDef& d : content_.events) {
    // Inactive days are not counted, so they cannot keep a calendar from finishing.
    if (d.kind != kKindDaily || !d.active) continue;
    ++days;
    Statement f(db_,
                "SELECT finished FROM game_player_events WHERE account_id = ? AND event_id = ? "
                "AND period = ?");
    f.Bind(1, accountId).Bind(2, d.id).Bind(3, cycle);
    // A day never shown has no row and counts as unclaimed.
    if (f.Step() && f.Int(0) != 0) ++claimed;
  }
  // Without the first test an empty calendar would look finished, 0 of 0, and move on at each
  // call.
  if (days > 0 && claimed == days && now / kDaySeconds > lastDay) {
    Statement(db_, "UPDATE game_reward_state SET daily_cycle = ? WHERE account_id = ?")
        .Bind(1, cycle + 1)
        .Bind(2, accountId)
        .Run();
    return cycle + 1;
  }
  return cycle;
}

// For renewing events the day number is divided by the periodicity: with 7, days 98 to 104 all
// give period 14 and day 105 gives 15. Other events stay at 0 and so have one row for good.
std::int64_t Rewards::PeriodOf(const EventDef& def, std::string_view accountId, std::int64_t now) {
  if (def.kind == kKindDaily) return CurrentCycle(accountId, now);
  if (Renews(def)) return now / kDaySeconds / def.periodicityInDay;
  return 0;
}

// Builds what the client is shown; Pay does the actual crediting. An item or consumable missing
// from the content leaves that part empty, but the reward is still listed.
velmora::Reward Rewards::RewardRecord(const RewardDef& r, std::int64_t eventId) const {
  velmora::Reward out;
  out.rewardsType = static_cast<velmora::RewardsType>(r.type);
  out.amount = r.amount;
  out.lvl = r.lvl;
  out.eventId = eventId;
  if (r.type == kRewardItem) {
    if (const ItemTemplate* t = content_.Item(r.item)) out.item = MakeItem(*t, nullptr);
  } else if (r.type == kRewardConsumables) {
    const auto c = content_.consumables.find(r.consumable);
    if (c != content_.consumables.end()) out.consumables = MakeConsumablesBase(c->second);
  }
  return out;
}

velmora::GameEvent Rewards::Record(const EventDef& def) const {
  velmora::GameEvent e;
  e.id = def.id;
  e.type = static_cast<velmora::GameEventType>(def.type);
  e.kind = static_cast<velmora::GameEventKind>(def.kind);
  e.periodicityInDay = def.periodicityInDay;
  e.conditionCount = def.conditionCount;
  e.active = def.active;
  e.cost = def.cost;
  e.consumables_id = def.consumable;
  e.description = def.description;
  if (def.consumable) {
    // A throwaway reward, made so that RewardRecord can look up the consumable.
    RewardDef key;
    key.type = kRewardConsumables;
    key.consumable = def.consumable;
    e.consumables = RewardRecord(key, def.id).consumables;
  }
  std::vector<velmora::Ptr<velmora::Reward>> rewards;
  for (const RewardDef& r : def.rewards)
    rewards.push_back(std::make_shared<velmora::Reward>(RewardRecord(r, def.id)));
  e.rewards = std::move(rewards);
  return e;
}

// Inserting first and reading back makes repeated calls harmless: the first creates the row with
// its defaults, later ones return its present progress and finished mark.
velmora::PlayerGameEvent Rewards::Row(std::string_view accountId, const EventDef& def,
                                      std::int64_t period, std::int64_t now) {
  Statement(db_,
            "INSERT INTO game_player_events(account_id, event_id, period) VALUES(?, ?, ?) "
            "ON CONFLICT DO NOTHING")
      .Bind(1, accountId)
      .Bind(2, def.id)
      .Bind(3, period)
      .Run();
  // An event whose consumable is not in the content gets a free period of 0 and therefore no
  // timer.
  const auto key = content_.consumables.find(def.consumable);
  const std::int64_t freePeriod =
      key == content_.consumables.end() ? 0 : ChestFreePeriod(key->second.quality);
  // An existing timer is left as it is, so looking at the chest again does not push back its free
  // opening.
  if (def.kind == kKindChest && freePeriod > 0) {
    // The free timer starts when the chest is first shown, as the client's does.
    Statement(db_,
              "INSERT INTO game_chest_timers(account_id, event_id, free_at) VALUES(?, ?, ?) "
              "ON CONFLICT DO NOTHING")
        .Bind(1, accountId)
        .Bind(2, def.id)
        .Bind(3, now + freePeriod)
        .Run();
  }
  // Read back by its key, which works whether the insert above added the row or found it there.
  Statement q(db_,
              "SELECT id, progress, finished FROM game_player_events WHERE account_id = ? AND "
              "event_id = ? AND period = ?");
  q.Bind(1, accountId).Bind(2, def.id).Bind(3, period);
  velmora::PlayerGameEvent out;
  out.accountId = Text(accountId);
  if (q.Step()) {
    out.id = q.Int(0);
    out.currentConditionCount = int(q.Int(1));
    out.finished = q.Int(2) != 0;
  }
  out.gameEvent = std::make_shared<velmora::GameEvent>(Record(def));
  return out;
}

std::vector<velmora::PlayerGameEvent> Rewards::ByKind(std::string_view accountId, int kind,
                                                      std::int64_t now) {
  // Listing can add rows and timers and advance the calendar, so it needs the transaction and the
  // commit.
  Transaction tx(db_);
  std::vector<velmora::PlayerGameEvent> out;
  for (const EventDef& d : content_.events)
    if (d.active && d.kind == kind)
      out.push_back(Row(accountId, d, PeriodOf(d, accountId, now), now));
  tx.Commit();
  return out;
}

std::vector<velmora::PlayerGameEvent> Rewards::ByType(std::string_view accountId, int type,
                                                      std::int64_t now) {
  Transaction tx(db_);
  std::vector<velmora::PlayerGameEvent> out;
  // Chests, videos and calendar days are left out whatever their type; ByKind returns those.
  for (const EventDef& d : content_.events)
    if (d.active && d.type == type && d.kind != kKindChest && d.kind != kKindVideo &&
        d.kind != kKindDaily)
      out.push_back(Row(accountId, d, PeriodOf(d, accountId, now), now));
  tx.Commit();
  return out;
}

// Progress is not capped at conditionCount and may run past it, but a claimed row no longer grows.
// The addition is done in SQL on the stored value.
void Rewards::AddProgress(std::string_view accountId, const EventDef& def, int amount,
                          std::int64_t now) {
  const auto row = Row(accountId, def, PeriodOf(def, accountId, now), now);
  if (row.finished) return;
  Statement(db_, "UPDATE game_player_events SET progress = progress + ? WHERE id = ?")
      .Bind(1, amount)
      .Bind(2, row.id)
      .Run();
}

void Rewards::CountBattle(const BattleEnded& ended, std::int64_t now) {
  bool boss = false;
  // One boss among the monsters makes it a boss battle. Monsters unknown to the content are passed
  // over.
  for (std::int64_t m : ended.monsters) {
    const auto it = content_.monsters.find(m);
    if (it != content_.monsters.end() && it->second.type == kNpcBoss) boss = true;
  }
  // No monsters at all means heroes fought each other, which counts as an arena battle.
  const bool npc = !ended.monsters.empty();
  Transaction tx(db_);
  for (const std::string& player : ended.players) {
    // Ids starting with "npc-" are not accounts and earn no progress.
    if (player.rfind("npc-", 0) == 0) continue;
    const bool won =
        std::find(ended.winners.begin(), ended.winners.end(), player) != ended.winners.end();
    // Taking part and winning are separate kinds. Beating a boss and its helpers gives
    // kKindBattleBoss and kKindBossWin but neither of the ordinary NPC kinds; losing gives only
    // the first.
    std::vector<int> kinds;
    if (!npc) kinds.push_back(kKindBattleArena);
    if (!npc && won) kinds.push_back(kKindArenaWin);
    if (npc) kinds.push_back(boss ? kKindBattleBoss : kKindBattleNpc);
    if (npc && won) kinds.push_back(boss ? kKindBossWin : kKindNpcWin);
    for (const EventDef& d : content_.events) {
      if (!d.active || std::find(kinds.begin(), kinds.end(), d.kind) == kinds.end()) continue;
      // An unset location or monster matches any battle.
      if (d.location && d.location != ended.locationId) continue;
      if (d.monster && std::find(ended.monsters.begin(), ended.monsters.end(), d.monster) ==
                           ended.monsters.end())
        continue;
      // The battle adds one, however many of the wanted monsters were in it.
      AddProgress(player, d, 1, now);
    }
  }
  tx.Commit();
}

// Credits the rewards one after another. It checks nothing itself, so callers must first have
// marked the claim or taken the price, within the same transaction.
void Rewards::Pay(std::string_view accountId, const std::vector<RewardDef>& rewards,
                  std::int64_t now) {
  for (const RewardDef& r : rewards) {
    if (r.type == kRewardGold || r.type == kRewardCrystals || r.type == kRewardExperience) {
      // A column name cannot be a bound parameter, so it is formatted in, and it can only be one
      // of these three literals.
      const char* column = r.type == kRewardGold       ? "gold"
                           : r.type == kRewardCrystals ? "crystals"
                                                       : "exp";
      Statement(db_,
                fmt::format("UPDATE game_heroes SET {0} = {0} + ? WHERE account_id = ?", column))
          .Bind(1, r.amount)
          .Bind(2, accountId)
          .Run();
    } else if (r.type == kRewardConsumables) {
      // Adds to an existing stack or starts one. An amount below 1 still gives one piece.
      Statement(db_,
                "INSERT INTO game_consumables(account_id, consumable_id, count) VALUES(?, ?, ?) "
                "ON CONFLICT(account_id, consumable_id) DO UPDATE SET count = count + "
                "excluded.count")
          .Bind(1, accountId)
          .Bind(2, r.consumable)
          .Bind(3, std::max(1, r.amount))
          .Run();
    } else if (r.type == kRewardItem) {
      // Into the first free bag cell; with a full bag the item comes by letter.
      Statement size(db_, "SELECT inventory_size FROM game_heroes WHERE account_id = ?");
      // An account without a hero row has 0 cells, so its item goes by letter.
      size.Bind(1, accountId);
      const std::int64_t cells = size.Step() ? size.Int(0) : 0;
      std::vector<bool> used(std::size_t(std::max<std::int64_t>(cells, 0)), false);
      // Read again for each item reward, so that two items of one list land in different cells.
      Statement taken(db_, "SELECT cell FROM game_items WHERE account_id = ? AND equipped = 0");
      taken.Bind(1, accountId);
      while (taken.Step()) {
        const std::int64_t c = taken.Int(0);
        // Cells outside the bag are ignored, as they would index past the end of used.
        if (c >= 0 && c < cells) used[std::size_t(c)] = true;
      }
      // With three cells and items in 0 and 2, this finds cell 1.
      const auto free = std::find(used.begin(), used.end(), false);
      if (free != used.end()) {
        Statement(db_,
                  "INSERT INTO game_items(account_id, template_id, cell, equipped, count) "
                  "VALUES(?, ?, ?, 0, 1)")
            .Bind(1, accountId)
            .Bind(2, r.item)
            .Bind(3, std::int64_t(free - used.begin()))
            .Run();
      } else {
        Statement mail(db_,
                       "INSERT INTO game_mail(account_id, title, message, created_at) "
                       "VALUES(?, ?, ?, ?) RETURNING id");
        mail.Bind(1, accountId)
            .Bind(2, "A reward")
            .Bind(3, "Your bag was full, so your reward waits here.")
            .Bind(4, now);
        // Stepping runs the insert and returns the new letter's id, which the reward row needs.
        if (mail.Step()) {
          Statement(db_,
                    "INSERT INTO game_mail_rewards(mail_id, type, item_template_id, count) "
                    "VALUES(?, 0, ?, 1)")
              .Bind(1, mail.Int(0))
              .Bind(2, r.item)
              .Run();
        }
      }
    }
  }
}

// Looks only among the account's own salts and writes nothing; RecordSalts stores them once the
// operation goes through.
bool Rewards::SaltUsed(std::string_view accountId, const std::vector<UsedPayload>& proofs) const {
  for (const UsedPayload& p : proofs) {
    Statement q(db_, "SELECT 1 FROM game_used_payloads WHERE account_id = ? AND salt = ?");
    q.Bind(1, accountId).Bind(2, p.salt);
    if (q.Step()) return true;
  }
  return false;
}

// Runs inside the caller's transaction, so a payload becomes used exactly when its payment is
// committed.
void Rewards::RecordSalts(std::string_view accountId, const std::vector<UsedPayload>& proofs,
                          std::int64_t now) {
  // Cleans up at most once per kPayloadPruneSeconds. The second test covers a clock that was set
  // back, which would otherwise hold up cleaning until it caught up with prunedAt_.
  if (now - prunedAt_ >= kPayloadPruneSeconds || now < prunedAt_) {
    DropUsedPayloads(now);
    prunedAt_ = now;
  }
  for (const UsedPayload& p : proofs)
    Statement(db_,
              "INSERT INTO game_used_payloads(account_id, salt, used_at, scope) VALUES(?, ?, ?, ?)")
        .Bind(1, accountId)
        .Bind(2, p.salt)
        .Bind(3, now)
        .Bind(4, static_cast<int>(p.scope))
        .Run();
}

// With a skew of 300, a payload used at 1000 can carry 1299 at most and stops passing at 1599; its
// row goes from 1600 on. Session salts used in the very second of signing in are kept, and so are
// those of accounts with no session row, where the comparison yields null. Account salts are never
// deleted here.
void Rewards::DropUsedPayloads(std::int64_t now) {
  // A moment is accepted within the skew on either side, so a payload used at `used_at` carries a
  // time after used_at - skew; once used_at + 2 * skew has passed that time is out of the window.
  Statement(db_, "DELETE FROM game_used_payloads WHERE scope = ? AND used_at <= ?")
      .Bind(1, static_cast<int>(PayloadScope::Moment))
      .Bind(2, now - 2 * kPayloadClockSkewSeconds)
      .Run();
  // A session token stops matching when the account signs in again; a salt used before the
  // current session began can only come with a token that no longer passes.
  Statement(db_,
            "DELETE FROM game_used_payloads WHERE scope = ? AND used_at < (SELECT s.created_at "
            "FROM game_sessions s WHERE s.account_id = game_used_payloads.account_id)")
      .Bind(1, static_cast<int>(PayloadScope::Session))
      .Run();
}

// Wraps the cleaning in its own transaction for callers that have none. RecordSalts calls
// DropUsedPayloads directly, being inside one already.
void Rewards::PruneUsedPayloads(std::int64_t now) {
  Transaction tx(db_);
  DropUsedPayloads(now);
  tx.Commit();
}

// An event without an item counts every purchase, while one with an item needs that very template.
// CountLogin passes 0 as it has no item.
void Rewards::CountWhere(std::string_view accountId, EventCounts counts, std::int64_t item,
                         std::int64_t now) {
  for (const EventDef& d : content_.events) {
    if (!d.active || d.counts != counts) continue;
    if (d.item && d.item != item) continue;
    AddProgress(accountId, d, 1, now);
  }
}

void Rewards::CountLogin(std::string_view accountId, std::int64_t now) {
  Transaction tx(db_);
  EnsureState(accountId);
  // The update is both the test and the mark: it changes a row only if the stored day is before
  // today, so a second login on the same day, or one with the clock set back, changes nothing.
  Statement day(db_,
                "UPDATE game_reward_state SET last_login_day = ? WHERE account_id = ? AND "
                "last_login_day < ?");
  day.Bind(1, now / kDaySeconds).Bind(2, accountId).Bind(3, now / kDaySeconds).Run();
  if (day.Changes() == 0) return;  // already counted today
  CountWhere(accountId, EventCounts::Logins, 0, now);
  tx.Commit();
}

void Rewards::CountPurchase(std::string_view accountId, std::int64_t templateId, std::int64_t now) {
  Transaction tx(db_);
  // Adds one per call, whatever the item cost.
  CountWhere(accountId, EventCounts::ItemsBought, templateId, now);
  tx.Commit();
}

// Claims a finished event. After paying, a claimed quest adds one to the active kKindGeneral
// quests; those are excluded from doing so themselves, or their own claim would count towards
// them.
Outcome<bool> Rewards::Submit(std::string_view accountId, std::int64_t playerEventId,
                              std::int64_t now) {
  Transaction tx(db_);
  Statement q(db_,
              "SELECT event_id, period, progress, finished FROM game_player_events WHERE id = ? "
              "AND account_id = ?");
  // The account is part of the lookup, so another player's event is answered like one that does
  // not exist.
  q.Bind(1, playerEventId).Bind(2, accountId);
  if (!q.Step()) return Outcome<bool>::No(404, "no_event", "You have no event with that id.");
  const EventDef* def = Def(q.Int(0));
  const std::int64_t period = q.Int(1);
  const std::int64_t progress = q.Int(2);
  const bool finished = q.Int(3) != 0;
  if (def == nullptr || !def->active)
    return Outcome<bool>::No(404, "no_event", "That event is no longer offered.");
  if (def->kind == kKindChest || def->kind == kKindVideo)
    return Outcome<bool>::No(400, "wrong_operation",
                             "Chests open with submitChest and videos pay through reward.");
  if (finished) return Outcome<bool>::No(409, "already_claimed", "This reward was already paid.");
  // A row keeps the period it was created in: with a periodicity of 7, a row of period 14 can no
  // longer be claimed from day 105, even if its goal was reached. For calendar days this call may
  // also start the next cycle.
  if (period != PeriodOf(*def, accountId, now))
    return Outcome<bool>::No(409, "expired", "This quest belongs to a past period.");
  if (def->kind == kKindDaily) {
    Statement s(db_, "SELECT last_daily_day FROM game_reward_state WHERE account_id = ?");
    s.Bind(1, accountId);
    // One calendar day per real day. The state row exists, because PeriodOf has just created it if
    // needed.
    if (s.Step() && s.Int(0) >= now / kDaySeconds)
      return Outcome<bool>::No(409, "claimed_today",
                               "Today's daily reward was already claimed; come back tomorrow.");
    for (const EventDef& d : content_.events) {
      // For calendar days conditionCount is the position in the calendar, not a goal: claiming day
      // 3 requires days 1 and 2 to be finished, and progress is not looked at.
      if (d.kind != kKindDaily || !d.active || d.conditionCount >= def->conditionCount) continue;
      if (!Row(accountId, d, period, now).finished)
        return Outcome<bool>::No(409, "earlier_day",
                                 fmt::format("Claim day {} first.", d.conditionCount));
    }
    // The check above reads this day on the next claim, and CurrentCycle reads it to decide when a
    // new calendar may begin.
    Statement(db_, "UPDATE game_reward_state SET last_daily_day = ? WHERE account_id = ?")
        .Bind(1, now / kDaySeconds)
        .Bind(2, accountId)
        .Run();
  } else if (progress < def->conditionCount) {
    return Outcome<bool>::No(
        409, "not_reached",
        fmt::format("Not reached yet: {} of {}.", progress, def->conditionCount));
  }
  // Marked in the same transaction as the payment, so neither is committed without the other.
  Statement(db_, "UPDATE game_player_events SET finished = 1 WHERE id = ?")
      .Bind(1, playerEventId)
      .Run();
  Pay(accountId, def->rewards, now);
  // The day's title quest counts the quests claimed in its period.
  if (def->type == kTypeQuest && def->kind != kKindGeneral)
    for (const EventDef& d : content_.events)
      if (d.active && d.kind == kKindGeneral && d.type == kTypeQuest)
        AddProgress(accountId, d, 1, now);
  tx.Commit();
  return Outcome<bool>::Ok(true);
}

// Opens a chest in one of three ways: isBuy is tried first, then isFree, and with neither set the
// chest takes keys. The timer, the salts and the rewards are written only after the chosen way
// succeeded.
Outcome<std::vector<velmora::Reward>> Rewards::OpenChest(std::string_view accountId,
                                                         std::int64_t playerEventId, bool isFree,
                                                         bool isBuy, std::int64_t now,
                                                         const std::vector<UsedPayload>& proofs) {
  using Out = Outcome<std::vector<velmora::Reward>>;
  Transaction tx(db_);
  Statement q(db_, "SELECT event_id FROM game_player_events WHERE id = ? AND account_id = ?");
  q.Bind(1, playerEventId).Bind(2, accountId);
  if (!q.Step()) return Out::No(404, "no_event", "You have no chest with that id.");
  const EventDef* def = Def(q.Int(0));
  if (def == nullptr || !def->active || def->kind != kKindChest)
    return Out::No(404, "no_chest", "That event is not a chest.");
  const auto key = content_.consumables.find(def->consumable);
  const int quality = key == content_.consumables.end() ? -1 : key->second.quality;
  if (isBuy) {
    // Also keeps a negative cost from adding crystals in the subtraction below.
    if (def->cost <= 0) return Out::No(409, "not_for_sale", "This chest is not sold.");
    Statement pay(db_,
                  "UPDATE game_heroes SET crystals = crystals - ? WHERE account_id = ? AND "
                  "crystals >= ?");
    // Test and charge are one statement, so the balance cannot go below zero. No changed row means
    // too few crystals or no hero.
    pay.Bind(1, def->cost).Bind(2, accountId).Bind(3, def->cost).Run();
    if (pay.Changes() == 0) return Out::No(409, "not_enough_crystals", "Not enough crystals.");
  } else if (isFree) {
    // A missing timer row counts as run out. With 59 seconds left the chest opens, and with 125
    // the refusal says 2 minutes.
    Statement t(db_, "SELECT free_at FROM game_chest_timers WHERE account_id = ? AND event_id = ?");
    t.Bind(1, accountId).Bind(2, def->id);
    if (ChestFreePeriod(quality) == 0)
      return Out::No(409, "never_free", "This chest never opens for free.");
    // A remainder under a minute counts as run out, as the chest's timer shows it.
    if (t.Step() && t.Int(0) - now >= 60)
      return Out::No(409, "not_free_yet",
                     fmt::format("The free opening is in {} minutes.", (t.Int(0) - now) / 60));
  } else {
    // For a chest conditionCount is the number of keys, taken all together or not at all.
    Statement use(db_,
                  "UPDATE game_consumables SET count = count - ? WHERE account_id = ? AND "
                  "consumable_id = ? AND count >= ?");
    use.Bind(1, def->conditionCount)
        .Bind(2, accountId)
        .Bind(3, def->consumable)
        .Bind(4, def->conditionCount)
        .Run();
    if (use.Changes() == 0)
      return Out::No(409, "not_enough_keys",
                     fmt::format("This chest needs {} keys.", def->conditionCount));
  }
  // Every way of opening restarts the free timer, so buying a chest or using keys also delays the
  // next free opening.
  if (ChestFreePeriod(quality) > 0)
    Statement(db_,
              "INSERT INTO game_chest_timers(account_id, event_id, free_at) VALUES(?, ?, ?) "
              "ON CONFLICT(account_id, event_id) DO UPDATE SET free_at = excluded.free_at")
        .Bind(1, accountId)
        .Bind(2, def->id)
        .Bind(3, now + ChestFreePeriod(quality))
        .Run();
  RecordSalts(accountId, proofs, now);
  Pay(accountId, def->rewards, now);
  tx.Commit();
  std::vector<velmora::Reward> won;
  // The whole reward list is paid and reported; nothing is drawn at random.
  for (const RewardDef& r : def->rewards) won.push_back(RewardRecord(r, def->id));
  return Out::Ok(std::move(won));
}

// Needs an active video event in the content, but pays a fixed amount and not that event's own
// rewards.
Outcome<bool> Rewards::VideoPayout(std::string_view accountId, std::int64_t now,
                                   const std::vector<UsedPayload>& proofs) {
  const bool offered =
      std::any_of(content_.events.begin(), content_.events.end(),
                  [](const EventDef& d) { return d.active && d.kind == kKindVideo; });
  if (!offered) return Outcome<bool>::No(409, "no_video", "No video reward is offered now.");
  Transaction tx(db_);
  EnsureState(accountId);
  Statement s(db_, "SELECT video_next_at FROM game_reward_state WHERE account_id = ?");
  s.Bind(1, accountId);
  // The payout is possible again from the exact second stored in video_next_at.
  if (s.Step() && s.Int(0) > now)
    return Outcome<bool>::No(429, "video_cooldown",
                             fmt::format("The next video pays in {} seconds.", s.Int(0) - now));
  // The next payout time counts from now, not from the end of the previous cooldown.
  Statement(db_, "UPDATE game_reward_state SET video_next_at = ? WHERE account_id = ?")
      .Bind(1, now + kVideoCooldownSeconds)
      .Bind(2, accountId)
      .Run();
  RecordSalts(accountId, proofs, now);
  RewardDef crystals;
  crystals.type = kRewardCrystals;
  crystals.amount = kVideoCrystals;
  Pay(accountId, {crystals}, now);
  tx.Commit();
  return Outcome<bool>::Ok(true);
}

// An unknown length is an error, while too few crystals is a normal answer, Ok(false), that leaves
// the proofs unrecorded.
Outcome<bool> Rewards::BuyPremium(std::string_view accountId, int days, std::int64_t now,
                                  const std::vector<UsedPayload>& proofs) {
  const auto price = PremiumPrice(days);
  if (!price) return Outcome<bool>::No(400, "bad_days", "Premium is sold for 1, 3, 7 or 30 days.");
  Transaction tx(db_);
  EnsureState(accountId);
  Statement pay(db_,
                "UPDATE game_heroes SET crystals = crystals - ? WHERE account_id = ? AND "
                "crystals >= ?");
  pay.Bind(1, *price).Bind(2, accountId).Bind(3, *price).Run();
  if (pay.Changes() == 0) return Outcome<bool>::Ok(false);
  // Time left is kept: with premium until 1000 and now at 400, one day is added to 1000. Had it
  // ended at 300, the day would start from 400.
  Statement(db_,
            "UPDATE game_reward_state SET premium_ends_at = (CASE WHEN premium_ends_at > ? THEN "
            "premium_ends_at ELSE ? END) + ? WHERE account_id = ?")
      .Bind(1, now)
      .Bind(2, now)
      .Bind(3, std::int64_t(days) * kDaySeconds)
      .Bind(4, accountId)
      .Run();
  RecordSalts(accountId, proofs, now);
  tx.Commit();
  return Outcome<bool>::Ok(true);
}

// Reads without creating a state row; an account that has none simply has no premium.
velmora::Premium Rewards::PremiumOf(std::string_view accountId, std::int64_t now) const {
  velmora::Premium p;
  Statement q(db_, "SELECT premium_ends_at FROM game_reward_state WHERE account_id = ?");
  q.Bind(1, accountId);
  const std::int64_t left = q.Step() ? q.Int(0) - now : 0;
  p.active = left > 0;
  // The value is in minutes, rounded up: 60 seconds left give 1 and 61 give 2, so active premium
  // never shows 0.
  p.endDays = left > 0 ? int((left + 59) / 60) : 0;
  return p;
}

}  // namespace realm::game
