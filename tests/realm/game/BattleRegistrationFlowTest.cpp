// Registration through the real operations and socket of an in-process realm: a hunting
// location's monster battle with its spoils in the bag and the location's counter, a boss gathered
// from three heroes and away after its fall, the arena (1x1 between two heroes, ratings and the
// league table, cancelling), and hostile input to every registration route.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SocketPlayer.h"
#include "protocol/Json.h"
#include "realm/testkit/RealmHarness.h"

using realm::game::test::RealmHarness;
using realm::game::test::Reply;
using realm::game::test::WsClient;

namespace {

using velmora::Battle;
using velmora::Ptr;
using velmora::VelmoraMessage;

// The seed content with a weak Marsh Rat that always drops everything it can, and a boss that
// falls to the first blow.
void WeakMonsters(const std::filesystem::path& dataDir) {
  // The seed files are copied before anything is edited, so the changes below touch only the
  // harness's own data directory and the seed itself stays as it is for the other tests.
  const auto game = dataDir / "game";
  std::filesystem::create_directories(game);
  for (const auto& f : std::filesystem::directory_iterator(VELMORA_REALM_DATA_DIR))
    if (f.path().extension() == ".json")
      std::filesystem::copy_file(f.path(), game / f.path().filename());
  // The whole file goes into memory here, before the output stream at the end truncates the same
  // path.
  std::ifstream in(game / "monsters.json");
  std::stringstream ss;
  ss << in.rdbuf();
  rapidjson::Document d;
  d.Parse(ss.str().c_str());
  // Entries other than ids 1 and 101 are written back with the values they had. rapidjson asserts
  // on a missing key, so monster 1 must keep its maxHP, drops and chance members in the seed.
  for (auto& m : d["monsters"].GetArray()) {
    const auto id = m["id"].GetInt64();
    if (id == 1) {
      m["maxHP"].SetInt(4);
      for (auto& drop : m["drops"].GetArray()) drop["chance"].SetDouble(1.0);
    }
    if (id == 101) m["maxHP"].SetInt(1);
  }
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> w(b);
  d.Accept(w);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the function returns.
  std::ofstream(game / "monsters.json") << b.GetString();
}

// A SocketPlayer that picks battle and hero updates out of the pushed messages and signs its
// requests with its own token and account. Both Next helpers return null when no fitting message
// came, so callers assert the pointer before they use it.
struct Player : realm::game::test::SocketPlayer {
  Player(RealmHarness& realm, std::string account) : SocketPlayer(realm, std::move(account), 60) {}

  // The command, the code and a non-null battle are tested before accept is called, so a callback
  // may use its argument without a check of its own. Without a callback every successful battle
  // message fits.
  Ptr<Battle> NextBattle(const std::function<bool(const Battle&)>& accept = nullptr) {
    const auto m = Next([&](const VelmoraMessage& m) {
      return m.command == velmora::Command::BATTLE && m.code == velmora::Code::SUCCESS &&
             m.battle && (!accept || accept(*m.battle));
    });
    return m ? m->battle : nullptr;
  }
  // Works like NextBattle for UPDATE messages that carry a hero. A callback lets a test wait for a
  // certain state, such as onBattle having turned false.
  Ptr<velmora::VelmoraCharacter> NextHero(
      const std::function<bool(const velmora::VelmoraCharacter&)>& accept = nullptr) {
    const auto m = Next([&](const VelmoraMessage& m) {
      return m.command == velmora::Command::UPDATE && m.code == velmora::Code::SUCCESS &&
             m.character && (!accept || accept(*m.character));
    });
    return m ? m->character : nullptr;
  }

  // The query is appended behind what Auth returns, which is why callers write it with a leading
  // "&", as in "&tile=10".
  Reply Get(const std::string& path, const std::string& query = "") {
    return realm.Get(path + RealmHarness::Auth(token, id) + query);
  }
  // Builds the path as Get does. The body is sent as given, so JSON strings must bring their own
  // quotes, as in "\"ONE_TO_ONE\"".
  Reply Post(const std::string& path, const std::string& query = "", const std::string& body = "") {
    return realm.Post(path + RealmHarness::Auth(token, id) + query, body);
  }

  // Explores a road from the start square to the cell (x, y): along y = -4, then along x.
  void WalkTo(int x, int y) {
    // The add lambda puts a comma before each cell except the first, so the text becomes a valid
    // JSON array once the brackets are added.
    std::string cells;
    const auto add = [&](int cx, int cy) {
      cells += (cells.empty() ? "" : ",") + std::string(R"({"x":)") + std::to_string(cx) +
               R"(,"y":)" + std::to_string(cy) + "}";
    };
    // The bound x + step makes the loop include x itself. For x = -1 it adds -4, -3, -2 and -1;
    // for x = -4 the step is -1 and the single cell -4 is added.
    const int step = x > -4 ? 1 : -1;
    for (int cx = -4; cx != x + step; cx += step) add(cx, -4);
    // The second leg starts at y = -4 again, so the corner (x, -4) is sent twice. With y = -4 this
    // leg is just that one repeated cell.
    const int up = y > -4 ? 1 : -1;
    for (int cy = -4; cy != y + up; cy += up) add(x, cy);
    const Reply r = Post("/world/updateTiles", "", "[" + cells + "]");
    // ASSERT_EQ needs a function returning void and leaves only this helper: the calling test goes
    // on with the failure recorded.
    ASSERT_EQ(r.status, 200) << r.body;
  }
};

// Moves the realm's clock through the admin route, with the admin key in place of a player's
// token. Round timers and the boss's respawn follow this clock, so the tests pass an hour without
// waiting for it.
void Advance(RealmHarness& realm, int seconds) {
  const Reply r = realm.Post("/realm-admin/clock", R"({"advance":)" + std::to_string(seconds) + "}",
                             RealmHarness::kAdminKey);
  ASSERT_EQ(r.status, 200) << r.body;
}

// Lets the round timers fight the battle out (every living hero strikes its focus); the
// finished record as `watcher` receives it.
Ptr<Battle> FightOut(RealmHarness& realm, Player& watcher) {
  // Holds the last round seen, so a repeated record of that round does not end the wait below. A
  // finished record is taken whatever its round number.
  int round = 0;
  // Each pass moves the clock by 31 + 16 = 47 seconds, so a battle that never ends is reported
  // after 60 passes, or 2820 seconds of realm time.
  for (int i = 0; i < 60; ++i) {
    Advance(realm, 31);  // the round's time runs out
    const auto b =
        watcher.NextBattle([round](const Battle& b) { return b.round > round || b.isFinished; });
    // No failure is added here; the caller's ASSERT_TRUE on the null result reports it.
    if (!b) return nullptr;
    if (b->isFinished) return b;
    round = b->round;
    Advance(realm, 16);  // the playback time runs out, the next round opens
  }
  ADD_FAILURE() << "the battle did not end";
  return nullptr;
}

// The ids come in the iteration order of the team's map, and the tests compare them in that order.
// A missing team gives an empty list, which fails the comparison instead of dereferencing null.
std::vector<std::string> Members(const Battle& b, bool first) {
  std::vector<std::string> out;
  const auto& team = first ? b.firstTeam : b.secondTeam;
  if (team)
    for (const auto& [id, c] : *team) out.push_back(id);
  return out;
}

// The same request is answered in three ways as the hero's state changes: 409 before the walk, 200
// after it, and 409 again while the battle runs.
TEST(BattleRegistrationFlow, AMonsterBattleAtAHuntingLocationBringsItsSpoils) {
  RealmHarness realm(WeakMonsters);
  Player alice(realm, "alice");

  // Rat Warrens (id 10) lies at (-1, -4), outside the explored start.
  Reply r = alice.Post("/battle/createbattlenpc", "&isBoss=False&locationId=10");
  EXPECT_EQ(r.status, 409) << "a location the hero has not reached: " << r.body;
  alice.WalkTo(-1, -4);

  // The bag and the location's counter are read before the fight, because the test expects one
  // more of each at the end and not fixed totals.
  const Reply inventoryBefore = alice.Get("/invent/getInvent");
  ASSERT_EQ(inventoryBefore.status, 200);
  const auto before = velmora::DecodeList<velmora::Item>(inventoryBefore.body);
  ASSERT_TRUE(before);
  const auto tileBefore =
      velmora::Decode<velmora::WorldTileInfo>(alice.Get("/world/getTile", "&tile=10").body);
  ASSERT_TRUE(tileBefore);

  r = alice.Post("/battle/createbattlenpc", "&isBoss=False&locationId=10");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, "true");
  const auto start = alice.NextBattle();
  ASSERT_TRUE(start);
  EXPECT_EQ(start->battleType, velmora::BattleType::NPC);
  // The id is made of the monster's id and its number within the team, so npc-1-1 is the first
  // monster of id 1.
  EXPECT_EQ(Members(*start, false), std::vector<std::string>{"npc-1-1"})
      << "the Marsh Rat of the location";
  EXPECT_EQ(alice.Post("/battle/createbattlenpc", "&isBoss=False&locationId=10").status, 409)
      << "one battle at a time";

  const auto end = FightOut(realm, alice);
  ASSERT_TRUE(end);
  ASSERT_EQ(end->winnerTeam, 1);
  // Drops are kept by account. Find gives a pointer that may be null, so it is tested before the
  // dereference in the next line.
  ASSERT_TRUE(end->goldDrop && end->goldDrop->Find("alice"));
  const int gold = *end->goldDrop->Find("alice");
  // With each chance forced to 1.0 the gold cannot be missing, but its amount is still rolled,
  // hence a range.
  EXPECT_GE(gold, 3);
  EXPECT_LE(gold, 8);
  ASSERT_TRUE(end->itemDrop && end->itemDrop->Find("alice") && *end->itemDrop->Find("alice"));
  // The first star opens the pointer from Find, the second the Ptr stored in the map; the
  // assertion above has tested both.
  const auto& items = **end->itemDrop->Find("alice");
  ASSERT_EQ(items.size(), 1u);
  ASSERT_TRUE(items[0]);
  EXPECT_EQ(items[0]->base_item_id, 1601);

  // Waiting for the update that releases the hero from the battle makes sure the inventory is read
  // after the battle has been settled for this hero.
  const auto hero = alice.NextHero([](const velmora::VelmoraCharacter& c) { return !c.onBattle; });
  ASSERT_TRUE(hero);
  const auto after = velmora::DecodeList<velmora::Item>(alice.Get("/invent/getInvent").body);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->size(), before->size() + 1);
  // The search goes by the item's own id, so it proves that the very item named in the battle
  // record was stored, and not merely another of the same base item.
  bool found = false;
  for (const auto& it : *after)
    if (it && it->id == items[0]->id) {
      found = true;
      EXPECT_EQ(it->base_item_id, 1601);
      EXPECT_GE(it->inventorycell, 0) << "the spoils lie in a bag cell";
    }
  EXPECT_TRUE(found) << "the dropped item is in the inventory";
  const auto tileAfter =
      velmora::Decode<velmora::WorldTileInfo>(alice.Get("/world/getTile", "&tile=10").body);
  ASSERT_TRUE(tileAfter);
  EXPECT_EQ(tileAfter->winPlayer, tileBefore->winPlayer + 1);
}

// The count of registrations runs 0, 2, 1, 2; the third hero then starts the battle and the count
// falls back to 0.
TEST(BattleRegistrationFlow, ABossGathersThreeHeroesAndIsAwayAfterItsFall) {
  RealmHarness realm(WeakMonsters);
  std::vector<std::unique_ptr<Player>> heroes;
  // Holding the heroes through unique_ptr keeps each Player at one address while the vector grows.
  for (const char* id : {"ann", "ben", "cat"}) {
    heroes.push_back(std::make_unique<Player>(realm, id));
    // The road has 20 cells along y = -4, from x = -4 to x = -23, and then five from y = -4 to y =
    // 0.
    heroes.back()->WalkTo(-23, 0);  // Mire Heart (id 14), the Mother of Mire's lair
  }
  Player& ann = *heroes[0];
  // Each call asks the realm anew. The value kept in s is a snapshot, so it must be fetched again
  // after a step that changes the gathering.
  const auto status = [&]() {
    const Reply s = ann.Get("/battle/getRegistration", "&isBoss=True&locationId=14");
    EXPECT_EQ(s.status, 200) << s.body;
    return velmora::Decode<velmora::BattleRegRepoResponse>(s.body);
  };
  auto s = status();
  ASSERT_TRUE(s && s->bossNpc);
  EXPECT_EQ(s->currentRegistrations, 0);
  EXPECT_EQ(s->requiredRegistrations, 3);
  EXPECT_FALSE(s->finished);
  EXPECT_EQ(s->bossNpc->respawnPeriod, 60);
  EXPECT_EQ(s->bossNpc->name, "Mother of Mire");

  // Two heroes are one short of the required three: no battle starts yet, and each of them is told
  // to wait by an update with isReqOnBattle set.
  for (int i = 0; i < 2; ++i) {
    const Reply r = heroes[static_cast<std::size_t>(i)]->Post("/battle/createbattlenpc",
                                                              "&isBoss=True&locationId=14");
    ASSERT_EQ(r.status, 200) << r.body;
    const auto waiting = heroes[static_cast<std::size_t>(i)]->NextHero();
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(waiting->isReqOnBattle);
  }
  s = status();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->currentRegistrations, 2);
  // The routes refuse in different ways: a second registration for the boss gets status 409, while
  // the arena answers with the body "false". The checks therefore compare the status here and the
  // body below.
  EXPECT_EQ(ann.Post("/battle/createbattlenpc", "&isBoss=True&locationId=14").status, 409)
      << "registered once";
  EXPECT_EQ(ann.Post("/battle/arenareg", "&battleType=ONE_TO_ONE", "\"ONE_TO_ONE\"").body, "false")
      << "a hero waiting for the boss cannot queue for the arena";

  // A hero who cancels leaves the count; registering again brings it back.
  EXPECT_EQ(heroes[1]->Post("/battle/cancel").body, "true");
  // With nothing left to cancel the route answers "false", so its body tells whether a
  // registration was really taken back.
  EXPECT_EQ(heroes[1]->Post("/battle/cancel").body, "false");
  EXPECT_EQ(status()->currentRegistrations, 1);
  // Ben must be back before cat registers; otherwise cat would be the second and no battle would
  // start.
  ASSERT_EQ(heroes[1]->Post("/battle/createbattlenpc", "&isBoss=True&locationId=14").status, 200);

  ASSERT_EQ(heroes[2]->Post("/battle/createbattlenpc", "&isBoss=True&locationId=14").status, 200);
  Ptr<Battle> start;
  // The start is awaited on every hero's own socket, so the loop also proves that all three were
  // told of the battle.
  for (auto& h : heroes) {
    start = h->NextBattle();
    ASSERT_TRUE(start) << h->id;
    EXPECT_EQ(start->battleType, velmora::BattleType::BOSS);
    EXPECT_EQ(Members(*start, true), (std::vector<std::string>{"ann", "ben", "cat"}));
  }
  s = status();
  ASSERT_TRUE(s);
  // The finished flag is set while the boss fights as well as after its fall, and the gathering is
  // already empty because its heroes have moved into the battle.
  EXPECT_TRUE(s->finished) << "the boss is fighting";
  EXPECT_EQ(s->currentRegistrations, 0);

  const auto end = FightOut(realm, ann);
  ASSERT_TRUE(end);
  ASSERT_EQ(end->winnerTeam, 1);
  s = status();
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->finished);
  EXPECT_EQ(s->respawnTime, 60);
  const Reply away = heroes[0]->Post("/battle/createbattlenpc", "&isBoss=True&locationId=14");
  EXPECT_EQ(away.status, 409) << away.body;
  // The boss has been away for 59 x 60 + 1 = 3541 of its 3600 seconds. The 59 seconds left read as
  // 1, so the remaining minutes are rounded up; another 60 seconds pass the hour and bring the
  // boss back.
  Advance(realm, 59 * 60 + 1);
  EXPECT_EQ(status()->respawnTime, 1);
  Advance(realm, 60);
  s = status();
  EXPECT_FALSE(s->finished);
  EXPECT_EQ(s->respawnTime, 0);
}

TEST(BattleRegistrationFlow, AnArenaDuelMovesTheRatingsAndTheLeagueTable) {
  RealmHarness realm;
  Player ann(realm, "ann");
  Player ben(realm, "ben");
  EXPECT_EQ(ann.Post("/battle/arenareg", "&battleType=ONE_TO_ONE", "\"ONE_TO_ONE\"").body, "true");
  const auto waiting = ann.NextHero();
  ASSERT_TRUE(waiting);
  EXPECT_TRUE(waiting->isReqOnBattle);
  EXPECT_EQ(ann.Post("/battle/arenareg", "&battleType=ONE_TO_ONE", "\"ONE_TO_ONE\"").body, "false")
      << "You are already registered.";
  // This route takes the account in its body, unlike /battle/cancel, and it must be the caller's
  // own: naming another account is expected to give 403 in the hostile cases.
  EXPECT_EQ(ann.Post("/battle/arenacancel", "", "ann").body, "true");
  EXPECT_EQ(ann.Post("/battle/arenacancel", "", "ann").body, "false");
  // Ann joins again before ben, and the checks below expect the one who has waited longer in the
  // first team.
  EXPECT_EQ(ann.Post("/battle/arenareg", "&battleType=ONE_TO_ONE", "\"ONE_TO_ONE\"").body, "true");
  EXPECT_EQ(ben.Post("/battle/arenareg", "&battleType=ONE_TO_ONE", "\"ONE_TO_ONE\"").body, "true");
  const auto start = ann.NextBattle();
  ASSERT_TRUE(start);
  EXPECT_EQ(start->battleType, velmora::BattleType::ONE_TO_ONE);
  EXPECT_EQ(Members(*start, true), std::vector<std::string>{"ann"});
  EXPECT_EQ(Members(*start, false), std::vector<std::string>{"ben"});

  const auto end = FightOut(realm, ann);
  ASSERT_TRUE(end);
  const Reply top = ann.Get("/battle/getArenaTop", "&league=NOVICE");
  ASSERT_EQ(top.status, 200) << top.body;
  const auto list = velmora::DecodeList<velmora::VelmoraCharacter>(top.body);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u) << top.body;
  ASSERT_TRUE((*list)[0] && (*list)[1]);
  // A winnerTeam of 0 is a draw. Between equal ratings it changes nothing, so even the top of the
  // table stays at 0.
  if (end->winnerTeam == 0) {
    EXPECT_EQ((*list)[0]->arenaRating, 0);
  } else {
    const std::string winner = end->winnerTeam == 1 ? "ann" : "ben";
    EXPECT_EQ((*list)[0]->accountId, winner);
    // The two ratings are equal before the duel, so the winner gains 16. The loser's change of -16
    // is held at 0, which keeps both heroes in the NOVICE table.
    EXPECT_EQ((*list)[0]->arenaRating, 16) << "an even duel is worth 16";
    EXPECT_EQ((*list)[1]->arenaRating, 0) << "a rating never goes below 0";
    EXPECT_EQ((*list)[0]->arenaLeague, velmora::ArenaLeague::NOVICE);
  }
  // A league that exists but has no members gives an empty list; an unknown league name is an
  // error instead.
  EXPECT_EQ(ann.Get("/battle/getArenaTop", "&league=GOLD").body, "[]");
}

TEST(BattleRegistrationFlow, HostileRegistrationsAreRefusedWithAReason) {
  RealmHarness realm;
  Player ann(realm, "ann");
  // Location 10 is reached first, so the cases that name it must be refused for their own reason
  // and not for the distance.
  ann.WalkTo(-1, -4);
  const struct {
    const char* what;
    bool post;
    std::string path, query, body;
    int status;
  } cases[] = {
      {"an unknown location", true, "/battle/createbattlenpc", "&isBoss=False&locationId=999", "",
       404},
      {"a castle", true, "/battle/createbattlenpc", "&isBoss=False&locationId=1", "", 400},
      {"a closed location", true, "/battle/createbattlenpc", "&isBoss=False&locationId=20", "",
       409},
      {"a boss where there is none", true, "/battle/createbattlenpc", "&isBoss=True&locationId=10",
       "", 404},
      {"a location not reached", true, "/battle/createbattlenpc", "&isBoss=True&locationId=14", "",
       409},
      {"a malformed location", true, "/battle/createbattlenpc", "&isBoss=False&locationId=ten", "",
       400},
      {"a missing flag", true, "/battle/createbattlenpc", "&locationId=10", "", 400},
      {"the state of an unknown location", false, "/battle/getRegistration",
       "&isBoss=True&locationId=999", "", 404},
      {"the boss of a location without one", false, "/battle/getRegistration",
       "&isBoss=True&locationId=10", "", 404},
      {"an arena of monsters", true, "/battle/arenareg", "&battleType=NPC", "\"NPC\"", 400},
      {"an unknown battle type", true, "/battle/arenareg", "&battleType=TWO_TO_TWO",
       "\"TWO_TO_TWO\"", 400},
      {"a body of another type", true, "/battle/arenareg", "&battleType=ONE_TO_ONE",
       "\"THREE_TO_THREE\"", 400},
      {"a body that is no JSON", true, "/battle/arenareg", "&battleType=ONE_TO_ONE", "{", 400},
      {"another account's cancellation", true, "/battle/arenacancel", "", "ben", 403},
      {"an unknown league", false, "/battle/getArenaTop", "&league=WOOD", "", 400},
  };
  // All cases run in order against one hero and one realm, so a registration wrongly accepted
  // could also change the answers to later rows.
  for (const auto& c : cases) {
    const Reply r = c.post ? ann.Post(c.path, c.query, c.body) : ann.Get(c.path, c.query);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    // A refusal must carry a message for the client. The condition spares a second failure when a
    // request was wrongly accepted and the status check has already reported it.
    if (r.status >= 400) {
      EXPECT_NE(r.body.find("message"), std::string::npos) << c.what << ": " << r.body;
    }
  }
  // Nothing of it registered the hero anywhere.
  EXPECT_EQ(ann.Post("/battle/cancel").body, "false");
  // Player always signs with its own token, so this request is built by hand to pair a forged
  // token with a real account.
  EXPECT_EQ(
      realm
          .Post("/battle/arenareg" + RealmHarness::Auth("forged", "ann") + "&battleType=ONE_TO_ONE",
                "\"ONE_TO_ONE\"")
          .status,
      401);
}

}  // namespace
