// Registration for battles and what a battle's end brings: the hunting location's monster
// (RegistrationWithNPC, formed at once) and boss (gathered until enough heroes wait, then away
// for its respawn period after a kill; GetOnBossRegistration, CancelBattleRegistration), the
// arena (RegOnArena, ArenaCancellation, the league tables of GetArenaTop), the spoils of a won
// monster battle put into the winners' belongings and shown in the finished record, and the
// arena ratings after a battle between heroes.
#include <rapidjson/document.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/Log.h"
#include "protocol/Json.h"
#include "protocol/JsonReader.h"
#include "realm/game/ArenaRules.h"
#include "realm/game/ArenaStore.h"
#include "realm/game/BattleSetup.h"
#include "realm/game/BattleSpoils.h"
#include "realm/game/Battles.h"
#include "realm/game/BossGatherings.h"
#include "realm/game/DropRoll.h"
#include "realm/game/GameModule.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/SkillBook.h"
#include "realm/game/Views.h"
#include "realm/server/Encoding.h"

namespace realm::game {

namespace {

using velmora::BattleType;
using velmora::NpcType;

constexpr int kHuntingLocation = 2;  // LocationType NONE
constexpr int kArenaTopSize = 100;

// Copies eight random bytes into the integer with memcpy, which has no alignment demands, so
// RandomBytes must deliver the full sizeof seed. Each call draws anew, so no two battles or loot
// rolls share a generator state.
std::uint64_t FreshSeed() {
  const std::string bytes = RandomBytes(8);
  std::uint64_t seed = 0;
  std::memcpy(&seed, bytes.data(), sizeof seed);
  return seed;
}

// True and False both answer with status 200: false means that nothing was registered or
// cancelled, while a refusal with a reason goes out through Response::Error.
Response True() {
  return Response::Json(200, "true");
}
Response False() {
  return Response::Json(200, "false");
}

// What the registration subsystem keeps besides the battles: shared by its handlers and hooks.
struct Parts {
  // The stores are built from the parts of g and Parts keeps a reference to it, so the Game has to
  // outlive every handler that holds Parts.
  Parts(Game& g, std::vector<BossLair> lairs)
      : game(g),
        skills(g.content),
        bosses(g.realm.db, std::move(lairs)),
        arena(g.realm.db),
        spoils(g.realm.db, g.heroes, g.mailbox) {}

  Game& game;
  SkillCatalog skills;
  BossGatherings bosses;
  ArenaStore arena;
  BattleSpoils spoils;

  // Covers the two ways of waiting, a boss gathering and the arena queue. A battle already running
  // does not count here, so RegistrationWithNpc asks InBattle separately.
  bool Waiting(std::string_view account) const {
    return bosses.Contains(account) || game.battles.InArena(account);
  }
};

// Scans the hero's explored cells for the tile's exact coordinates; having reached a neighbouring
// cell is not enough.
bool Explored(const Game& game, const std::string& account, const Tile& tile) {
  const auto cells = game.heroes.Explored(account);
  return std::any_of(cells.begin(), cells.end(),
                     [&](const Cell& c) { return c.x == tile.x && c.y == tile.y; });
}

// The location a registration names, or why it cannot be used.
std::variant<const Tile*, Response> HuntingGround(const Game& game, std::int64_t id) {
  // The checks run from unknown id to wrong type to closed, so the first that fails decides the
  // answer. On success the pointer leads into the game's content and is not owned by the caller.
  const Tile* tile = game.content.FindTile(id);
  if (tile == nullptr)
    return Response::Error(404, "no_location", "There is no location " + std::to_string(id) + ".");
  if (tile->type != kHuntingLocation)
    return Response::Error(400, "not_hunting_ground",
                           tile->name +
                               " is a castle or a vendor; battles are fought at hunting "
                               "locations.");
  if (!tile->enabled)
    return Response::Error(409, "location_closed", tile->name + " is closed for now.");
  return tile;
}

velmora::Ptr<velmora::Npc> NpcOf(const Parts& parts, const Monster& m) {
  auto npc = std::make_shared<velmora::Npc>();
  // The cast assigns only the base-class part of the Npc; fields that belong to Npc itself, such
  // as respawnPeriod, have to be filled separately afterwards.
  static_cast<velmora::VelmoraCharacter&>(*npc) = MonsterCharacter(m, 1, parts.skills);
  npc->respawnPeriod = m.respawnPeriod;
  return npc;
}

// The location's ordinary monsters within a level of the location's level (all of them when
// none is that close), one of which is met.
std::vector<const Monster*> Opponents(const Game& game, const Tile& tile) {
  // Both lists hold pointers into game.content.monsters, not copies. Ids without a monster and
  // monsters of another type than BOT are skipped, so a boss listed at the location is never drawn
  // as an ordinary opponent.
  std::vector<const Monster*> all, near;
  for (const auto id : tile.monsters) {
    const auto m = game.content.monsters.find(id);
    if (m == game.content.monsters.end() || m->second.type != velmora::EnumValue(NpcType::BOT))
      continue;
    all.push_back(&m->second);
    // At a location of level 5 this takes monsters of levels 4 to 6. If the location has only
    // levels 8 and 9, near stays empty and both are returned.
    if (std::abs(m->second.lvl - tile.locationLvl) <= 1) near.push_back(&m->second);
  }
  return near.empty() ? all : near;
}

// Turns the outcome of FormBattle into an answer: a FormError keeps its own status, code and
// message, and the string of a success is dropped in favour of a plain true.
Response Formed(const std::variant<std::string, realm::game::FormError>& formed) {
  const auto* e = std::get_if<realm::game::FormError>(&formed);
  if (e == nullptr) return True();
  return Response::Error(e->status, e->code, e->message);
}

Response RegisterForMonster(Parts& parts, const std::string& account, const Tile& tile) {
  // The empty check has to come before the draw, because the index below is taken from the number
  // of opponents and there would be nothing to pick.
  const auto opponents = Opponents(parts.game, tile);
  if (opponents.empty())
    return Response::Error(404, "no_monster", tile.name + " has no monster to fight.");
  BattleRandom rng(FreshSeed());
  const Monster* pick =
      opponents[static_cast<std::size_t>(rng.Below(static_cast<int>(opponents.size())))];
  BattleLineUp l;
  l.first = {account};
  l.monsters = {pick->id};
  l.locationId = tile.id;
  return Formed(parts.game.battles.FormBattle(l));
}

Response RegisterForBoss(Parts& parts, const std::string& account, const Tile& tile) {
  const BossLair* lair = parts.bosses.Lair(tile.id);
  if (lair == nullptr) return Response::Error(404, "no_boss", tile.name + " has no boss.");
  const auto now = parts.game.realm.clock.NowSeconds();
  // Seconds are rounded up to whole minutes, so the player is never told 0 while the boss is still
  // away: 1 s gives 60 / 60 = 1, and 61 s gives 120 / 60 = 2.
  if (const auto away = parts.bosses.AwayFor(*lair, now); away > 0)
    return Response::Error(409, "boss_away",
                           "The boss of " + tile.name + " was beaten; it is back in " +
                               std::to_string((away + 59) / 60) + " min.");
  // TakeAll removes a group from the gathering when its battle is formed, so the waiting list
  // alone cannot show that the boss is busy. Without this check a second group could gather during
  // the fight.
  if (parts.game.battles.FightingAt(tile.id, BattleType::BOSS))
    return Response::Error(409, "boss_fighting",
                           "The boss of " + tile.name +
                               " is fighting a group now; register when that battle is over.");
  // The hero is added before the count is compared, so the caller counts too: with 3 required and
  // two waiting, this call makes three and goes on to form the battle.
  parts.bosses.Add(tile.id, account);
  const auto& waiting = parts.bosses.Waiting(tile.id);
  base::log::Info("{} waits for the boss of {} ({} / {})", account, tile.name, waiting.size(),
                  lair->required);
  if (static_cast<int>(waiting.size()) < lair->required) {
    parts.game.realtime.PushHero(account);
    return True();
  }
  BattleLineUp l;
  // The whole group leaves the gathering before FormBattle runs, so the waiting-list hook no
  // longer reports its members as waiting. The list stays in l.first, from which they are put back
  // if forming fails.
  l.first = parts.bosses.TakeAll(tile.id);
  l.monsters = {lair->boss};
  l.locationId = tile.id;
  const auto formed = parts.game.battles.FormBattle(l);
  if (const auto* e = std::get_if<realm::game::FormError>(&formed)) {
    // Someone of the group cannot fight (for example a battle of its own began): the others keep
    // waiting.
    base::log::Warning("The boss battle of {} did not form: {}", tile.name, e->message);
    for (const auto& a : l.first)
      if (!parts.game.battles.InBattle(a)) parts.bosses.Add(tile.id, a);
    for (const auto& a : l.first) parts.game.realtime.PushHero(a);
  }
  // Reached both when the battle formed and when it did not; in the second case the heroes without
  // a battle are registered again, and the failure appears only in the log.
  return True();
}

// Holds the checks that monster and boss registrations share, so RegisterForMonster and
// RegisterForBoss may assume an open hunting location the hero has reached, and a hero neither
// fighting nor waiting.
Response RegistrationWithNpc(Parts& parts, const OperationCall& call) {
  const auto ground = HuntingGround(parts.game, call.Int64("locationId"));
  if (const auto* refusal = std::get_if<Response>(&ground)) return *refusal;
  const Tile& tile = *std::get<const Tile*>(ground);
  const std::string& account = call.accountId;
  if (!Explored(parts.game, account, tile))
    return Response::Error(409, "not_reached", "Walk to " + tile.name + " before you fight there.");
  if (parts.game.battles.InBattle(account))
    return Response::Error(409, "in_battle", "You are in a battle already.");
  if (parts.Waiting(account))
    return Response::Error(409, "already_registered",
                           "You are registered for a battle already; cancel that first.");
  return call.Bool("isBoss") ? RegisterForBoss(parts, account, tile)
                             : RegisterForMonster(parts, account, tile);
}

// Only reports and changes nothing. It looks the tile up directly instead of through
// HuntingGround, so a location can be viewed without having been reached or being open.
Response BossRegistration(Parts& parts, const OperationCall& call) {
  const auto id = call.Int64("locationId");
  const Tile* tile = parts.game.content.FindTile(id);
  if (tile == nullptr)
    return Response::Error(404, "no_location", "There is no location " + std::to_string(id) + ".");
  velmora::BattleRegRepoResponse r;
  r.code = velmora::Code::SUCCESS;
  if (!call.Bool("isBoss")) {
    // A plain monster needs no group and never respawns.
    const auto opponents = Opponents(parts.game, *tile);
    if (opponents.empty())
      return Response::Error(404, "no_monster", tile->name + " has no monster to fight.");
    r.requiredRegistrations = 1;
    // The first opponent merely stands for the location's monsters; the one really fought is drawn
    // at random in RegisterForMonster.
    r.bossNpc = NpcOf(parts, *opponents.front());
    return Response::Json(200, velmora::Encode(r));
  }
  const BossLair* lair = parts.bosses.Lair(id);
  if (lair == nullptr) return Response::Error(404, "no_boss", tile->name + " has no boss.");
  const auto away = parts.bosses.AwayFor(*lair, parts.game.realm.clock.NowSeconds());
  const bool fighting = parts.game.battles.FightingAt(id, BattleType::BOSS);
  r.currentRegistrations = static_cast<int>(parts.bosses.Waiting(id).size());
  r.requiredRegistrations = lair->required;
  r.respawnTime = static_cast<int>((away + 59) / 60);
  // True in both situations in which RegisterForBoss would refuse. During a fight respawnTime can
  // be 0 while finished is true, so the two fields have to be read together.
  r.finished = away > 0 || fighting;
  // at() throws for an unknown id, so the boss of each lair must exist in the content.
  r.bossNpc = NpcOf(parts, parts.game.content.monsters.at(lair->boss));
  return Response::Json(200, velmora::Encode(r));
}

Response CancelRegistration(Parts& parts, const OperationCall& call) {
  // Both calls are made before their results are combined. Written as one || expression, leaving
  // the gathering would short-circuit and the arena would not be asked.
  const bool boss = parts.bosses.Leave(call.accountId);
  const bool arena = parts.game.battles.LeaveArena(call.accountId);
  // The push is made here only for a hero who left just a boss gathering. ArenaCancellation
  // likewise adds no push of its own after LeaveArena.
  if (boss && !arena) parts.game.realtime.PushHero(call.accountId);
  return boss || arena ? True() : False();
}

Response RegOnArena(Parts& parts, const OperationCall& call) {
  const auto type = call.Enum<BattleType>("battleType");
  if (!call.request.body.empty()) {
    // The body repeats the type as a JSON text.
    rapidjson::Document body;
    std::string why;
    // The order matters: the text must parse before its type is asked, and GetString may be called
    // only on a JSON string. An empty body skips the comparison altogether.
    if (!velmora::ReadJson(call.request.body, body, why) || !body.IsString() ||
        velmora::EnumFromName<BattleType>(body.GetString()) != type)
      return Response::Error(400, "bad_body",
                             "The body must be the battle type of the query as a JSON text, "
                             "e.g. \"ONE_TO_ONE\".");
  }
  // Zero doubles as the mark for a type the arena does not hold, so BOSS, for example, passes
  // through both tests unchanged and is refused.
  int perSide = 0;
  if (type == BattleType::ONE_TO_ONE) perSide = 1;
  if (type == BattleType::THREE_TO_THREE) perSide = 2;
  if (perSide == 0)
    return Response::Error(400, "not_an_arena_battle",
                           "The arena holds ONE_TO_ONE (one a side) and THREE_TO_THREE (two a "
                           "side) battles.");
  switch (parts.game.battles.JoinArena(call.accountId, perSide)) {
    case Battles::ArenaJoin::Queued:
      return True();
    case Battles::ArenaJoin::NoHero:
      return Response::Error(404, "no_hero", "You have no hero yet.");
    // A hero who is already waiting or busy gets a plain false with status 200, not an error.
    case Battles::ArenaJoin::AlreadyWaiting:
    case Battles::ArenaJoin::Busy:
      break;
  }
  return False();
}

Response ArenaCancellation(Parts& parts, const OperationCall& call) {
  // The body is compared with the account id as raw text, without JSON parsing. Whatever it holds,
  // the cancellation acts on the caller's own account.
  if (!call.request.body.empty() && call.request.body != call.accountId)
    return Response::Error(403, "not_your_account",
                           "The body names another account; you may only cancel your own "
                           "registration.");
  return parts.game.battles.LeaveArena(call.accountId) ? True() : False();
}

Response ArenaTop(Parts& parts, const OperationCall& call) {
  const auto league = call.Enum<velmora::ArenaLeague>("league");
  // in_place creates the list at once, so a league without standings is encoded from an empty list
  // and not from an absent one.
  velmora::List<velmora::Ptr<velmora::VelmoraCharacter>> list(std::in_place);
  for (const ArenaStanding& s : parts.arena.Top(league, kArenaTopSize)) {
    auto c = std::make_shared<velmora::VelmoraCharacter>();
    c->accountId = s.accountId;
    if (!s.name.empty()) c->name = s.name;
    c->avatarId = s.avatarId;
    c->lvl = s.lvl;
    c->arenaRating = s.rating;
    // The league shown is worked out from the rating itself, not copied from the request.
    c->arenaLeague = LeagueOf(s.rating);
    c->skillsBranch = s.skillsBranch;
    list->push_back(std::move(c));
  }
  return Response::Json(200, velmora::EncodeAs(list));
}

// ---- the end of a battle ----

void GiveSpoils(Parts& parts, BattleEnded& e) {
  // Lost battles have no winners and battles between heroes have no monsters, so both end here.
  // The record is needed because the spoils are also written into it.
  if (e.winners.empty() || e.monsters.empty() || e.record == nullptr) return;
  const Game& game = parts.game;
  BattleRandom rng(FreshSeed());
  auto& record = *e.record;
  // Loot is rolled for each winner separately and is not divided: two winners over three monsters
  // make six rolls, all from the one generator.
  for (const auto& winner : e.winners) {
    Loot loot;
    for (const auto id : e.monsters)
      if (const auto m = game.content.monsters.find(id); m != game.content.monsters.end())
        AddLoot(loot, RollDrops(m->second, rng));
    if (loot.empty()) continue;
    const GivenSpoils given = parts.spoils.Give(winner, loot, game.realm.clock.NowSeconds());
    if (loot.gold > 0) {
      // The map is created for the first winner with gold only; an unconditional emplace would
      // wipe the entries of earlier winners. The item and consumable maps follow the same rule.
      if (!record.goldDrop) record.goldDrop.emplace();
      record.goldDrop->Set(winner, loot.gold);
    }
    if (!loot.items.empty()) {
      std::vector<velmora::Ptr<velmora::Item>> items;
      // The items shown are built from what Give returned, so they carry the data of the owned
      // items and not just of the rolled templates.
      for (const auto& owned : given.items)
        if (const ItemTemplate* t = game.content.Item(owned.templateId))
          items.push_back(MakeItem(*t, &owned));
      if (!record.itemDrop) record.itemDrop.emplace();
      record.itemDrop->Set(winner, std::move(items));
    }
    if (!loot.consumables.empty()) {
      std::vector<velmora::Ptr<velmora::ConsumablesItems>> list;
      for (const auto& c : loot.consumables) {
        const auto base = game.content.consumables.find(c.consumable);
        // This affects only the display: Give has already received the complete loot, and a
        // consumable without a content entry is merely left out of the record.
        if (base == game.content.consumables.end()) continue;
        auto b = std::make_shared<velmora::ConsumablesBase>();
        b->id = base->second.id;
        b->qualityType = static_cast<velmora::QualityType>(base->second.quality);
        b->consumablesType = static_cast<velmora::ConsumablesType>(base->second.consumablesType);
        b->description = base->second.description;
        b->iconId = base->second.iconId;
        auto item = std::make_shared<velmora::ConsumablesItems>();
        item->id = c.consumable;
        item->accountId = winner;
        item->consumablesBase = std::move(b);
        item->count = c.count;
        list.push_back(std::move(item));
      }
      if (!record.consumablesDrop) record.consumablesDrop.emplace();
      record.consumablesDrop->Set(winner, std::move(list));
    }
    base::log::Info(
        "Spoils of battle {} for {}: {} gold, {} crystals, {} items ({} by letter), {} "
        "kinds of consumables",
        e.battleId, winner, loot.gold, loot.crystals, loot.items.size(), given.mailed,
        loot.consumables.size());
  }
}

void RateArenaBattle(Parts& parts, const BattleEnded& e) {
  // Besides leaving out monster battles, this guarantees that both teams have members, since mean
  // divides by the team's size.
  if (!e.monsters.empty() || e.firstTeam.empty() || e.secondTeam.empty()) return;
  std::vector<std::string> everyone = e.firstTeam;
  everyone.insert(everyone.end(), e.secondTeam.begin(), e.secondTeam.end());
  // All ratings are read once before anything is recorded, so both teams are rated by their
  // standing before this battle.
  const auto ratings = parts.arena.Ratings(everyone);
  const auto mean = [&](const std::vector<std::string>& team) {
    double sum = 0;
    for (const auto& a : team)
      if (const auto r = ratings.find(a); r != ratings.end()) sum += r->second;
    return sum / static_cast<double>(team.size());
  };
  const double first = mean(e.firstTeam), second = mean(e.secondTeam);
  std::vector<ArenaOutcome> outcomes;
  // A winnerTeam of 0 is a draw and gives both sides 0.5; with 1, the first team scores 1.0 and
  // the second 0.0. The outcome holds the difference RatedAfter makes to the old rating, so any
  // adjustment it applies is included. Accounts without a rating get no outcome.
  const auto rate = [&](const std::vector<std::string>& team, int teamNumber, double own,
                        double theirs) {
    const double score = e.winnerTeam == 0 ? 0.5 : (e.winnerTeam == teamNumber ? 1.0 : 0.0);
    for (const auto& a : team) {
      const auto r = ratings.find(a);
      if (r == ratings.end()) continue;
      // A team's mean decides the expectation; each member's own rating takes the change.
      outcomes.push_back(
          {a, RatedAfter(r->second, RatingChange(own, theirs, score)) - r->second, score});
    }
  };
  rate(e.firstTeam, 1, first, second);
  rate(e.secondTeam, 2, second, first);
  parts.arena.Record(outcomes);
}

}  // namespace

void RegisterBattleRegistrationOperations(Game& game, OperationRoutes& routes) {
  // Each handler and hook captures this shared_ptr by value, so they all work on the same
  // gatherings and Parts lives as long as any of them.
  auto parts = std::make_shared<Parts>(
      game, LoadBossLairs(GameModule::ContentDir(game.realm.dataDir), game.content));
  routes.Handle("RegistrationWithNPC",
                [parts](const OperationCall& call) { return RegistrationWithNpc(*parts, call); });
  routes.Handle("GetOnBossRegistration",
                [parts](const OperationCall& call) { return BossRegistration(*parts, call); });
  routes.Handle("CancelBattleRegistration",
                [parts](const OperationCall& call) { return CancelRegistration(*parts, call); });
  routes.Handle("RegOnArena",
                [parts](const OperationCall& call) { return RegOnArena(*parts, call); });
  routes.Handle("ArenaCancellation",
                [parts](const OperationCall& call) { return ArenaCancellation(*parts, call); });
  routes.Handle("GetArenaTop",
                [parts](const OperationCall& call) { return ArenaTop(*parts, call); });

  // Battles keeps the arena queue itself but does not know the boss gatherings; this hook lets it
  // ask about them.
  game.battles.AddWaitingList(
      [parts](std::string_view account) { return parts->bosses.Contains(account); });
  // A hero who signs out leaves the gathering, so a group is not filled up with absent heroes.
  game.realtime.OnSignedOut([parts](const std::string& account) { parts->bosses.Leave(account); });
  game.battles.OnEnded([parts](BattleEnded& e) {
    // Only a victory sends the boss away; after a lost battle no respawn period starts and heroes
    // can gather again.
    if (e.type == BattleType::BOSS && !e.winners.empty())
      if (const BossLair* lair = parts->bosses.Lair(e.locationId))
        parts->bosses.Killed(*lair, parts->game.realm.clock.NowSeconds());
    // At most one of these two acts on a battle: spoils need monsters, and ratings need a battle
    // without them.
    GiveSpoils(*parts, e);
    RateArenaBattle(*parts, e);
  });
}

}  // namespace realm::game
