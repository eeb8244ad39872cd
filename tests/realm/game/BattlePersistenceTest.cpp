#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "protocol/Json.h"
#include "realm/testkit/Files.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"
#include "realm/testkit/WsClient.h"

using realm::testkit::Http;
using realm::testkit::RealmProcess;

namespace {

// The header of the realm's administration routes, with the key from its data folder.
std::string AdminHeader(const std::filesystem::path& dataDir) {
  return "X-Admin-Key: " + realm::testkit::ReadAll(dataDir / "admin.key").substr(0, 64);
}

std::string Choice(const std::string& id) {
  return R"({"id":")" + id +
         R"(","roundDefense":{"alice":["HEAD"]},"roundInstant":{"alice":{"hitEnemy":{"npc-8-1":["CHEST"]}}},"roundUseSkills":{"alice":[]}})";
}

}  // namespace

// The built velmora-realm, killed in the middle of a battle, picks it up again where its last
// resolved round left it, and the player finds it on signing in.
TEST(BattlePersistence, AKilledRealmResumesItsBattlesAfterTheLastResolvedRound) {
  realm::testkit::TempDir dir;
  std::string token, id, before;
  {
    RealmProcess realm(dir.path());
    token = realm.SessionToken("alice", "", "English");
    ASSERT_FALSE(token.empty()) << "the realm refused alice's sign-in";
    const std::string admin = AdminHeader(dir.path());
    // The Dune Reaver (level 10) outlasts two rounds with a level-1 hero.
    const auto formed = Http(realm.gamePort(), "POST", "/realm-admin/battle/form",
                             R"({"first":["alice"],"monsters":[8],"seed":99})", {admin});
    ASSERT_EQ(formed.status, 200) << formed.body;
    id = formed.body.substr(7, formed.body.size() - 9);
    const std::string auth = "?token=" + token + "&accountId=alice";
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(Http(realm.gamePort(), "POST", "/battle/ready" + auth, Choice(id),
                     {"Content-Type: application/json"})
                    .body,
                "true");
      EXPECT_EQ(
          Http(realm.gamePort(), "POST", "/battle/animationReady" + auth + "&battleId=" + id).body,
          "true");
    }
    const auto rounds = velmora::DecodeList<velmora::Battle>(
        Http(realm.gamePort(), "GET", "/realm-admin/battle/replay?id=" + id, "", {admin}).body);
    ASSERT_TRUE(rounds);
    ASSERT_EQ(rounds->size(), 2u);
    ASSERT_TRUE(rounds->back());
    ASSERT_FALSE(rounds->back()->isFinished);
    before = velmora::Encode(*rounds->back(), {.ignoreNulls = true});
    realm.Stop(SIGKILL);
  }
  RealmProcess again(dir.path());
  realm::testkit::WsClient ws(again.gamePort(), "/test");
  ws.Send(R"({"command":"AUTH","code":"SUCCESS","stat":"STRENGTH","id":"alice","token":")" + token +
          "\"}");
  const auto auth = ws.Receive();
  ASSERT_TRUE(auth);
  EXPECT_NE(auth->find("\"isOnBattle\":true"), std::string::npos) << *auth;
  const auto pushed = ws.Receive();
  ASSERT_TRUE(pushed);
  const auto message = velmora::Decode<velmora::VelmoraMessage>(*pushed);
  ASSERT_TRUE(message && message->battle);
  EXPECT_EQ(message->command, velmora::Command::BATTLE);
  velmora::Battle resumed = *message->battle;
  EXPECT_EQ(resumed.round, 2);
  resumed.timer.reset();
  resumed.roundInfo.reset();
  EXPECT_EQ(velmora::Encode(resumed, {.ignoreNulls = true}), before);

  // And the battle goes on.
  const std::string query = "?token=" + token + "&accountId=alice";
  EXPECT_EQ(Http(again.gamePort(), "POST", "/battle/ready" + query, Choice(id),
                 {"Content-Type: application/json"})
                .body,
            "true");
  for (int i = 0; i < 5; ++i) {
    const auto next = ws.Receive();
    ASSERT_TRUE(next);
    const auto m = velmora::Decode<velmora::VelmoraMessage>(*next);
    if (m && m->battle && m->battle->round == 3) return;
  }
  ADD_FAILURE() << "round 3 was not resolved after the restart";
}

// A draught drunk after the last resolved round is part of the battle: the restarted realm
// resumes it with the health the draught gave.
TEST(BattlePersistence, ADrinkAfterTheLastRoundSurvivesARestart) {
  realm::testkit::TempDir dir;
  std::string token, id;
  int healed = -1;
  {
    RealmProcess realm(dir.path());
    token = realm.SessionToken("alice", "", "English");
    ASSERT_FALSE(token.empty()) << "the realm refused alice's sign-in";
    const std::string auth = "?token=" + token + "&accountId=alice";
    const std::string admin = AdminHeader(dir.path());
    // A Minor Healing Draught from the first castle's quartermaster.
    ASSERT_EQ(Http(realm.gamePort(), "POST", "/vendor/buyItems" + auth + "&buy=True",
                   R"({"id":3001,"base_item_id":3001,"inventorycell":-1})",
                   {"Content-Type: application/json"})
                  .status,
              200);
    const auto bag = velmora::DecodeList<velmora::Item>(
        Http(realm.gamePort(), "GET", "/invent/getInvent" + auth).body);
    ASSERT_TRUE(bag);
    std::string draught;
    for (const auto& it : *bag)
      if (it && it->base_item_id == 3001) draught = std::to_string(it->id);
    ASSERT_FALSE(draught.empty());

    const auto formed = Http(realm.gamePort(), "POST", "/realm-admin/battle/form",
                             R"({"first":["alice"],"monsters":[8],"seed":99})", {admin});
    ASSERT_EQ(formed.status, 200) << formed.body;
    id = formed.body.substr(7, formed.body.size() - 9);
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(Http(realm.gamePort(), "POST", "/battle/ready" + auth, Choice(id),
                     {"Content-Type: application/json"})
                    .body,
                "true");
      EXPECT_EQ(
          Http(realm.gamePort(), "POST", "/battle/animationReady" + auth + "&battleId=" + id).body,
          "true");
    }
    realm::testkit::WsClient ws(realm.gamePort(), "/test");
    ws.Send(R"({"command":"AUTH","code":"SUCCESS","stat":"STRENGTH","id":"alice","token":")" +
            token + "\"}");
    ASSERT_TRUE(ws.Receive());  // the hero
    ASSERT_TRUE(ws.Receive());  // the battle, as it stands
    const auto drunk = Http(realm.gamePort(), "POST",
                            "/battle/useItem" + auth + "&battleId=" + id + "&itemId=" + draught);
    ASSERT_EQ(drunk.status, 200) << drunk.body;
    for (int i = 0; i < 5 && healed < 0; ++i) {
      const auto next = ws.Receive();
      ASSERT_TRUE(next);
      const auto m = velmora::Decode<velmora::VelmoraMessage>(*next);
      if (m && m->battle && m->battle->firstTeam)
        if (const auto* me = m->battle->firstTeam->Find("alice"); me && *me) healed = (*me)->HP;
    }
    ASSERT_GT(healed, 0);
    realm.Stop(SIGKILL);
  }
  RealmProcess again(dir.path());
  realm::testkit::WsClient ws(again.gamePort(), "/test");
  ws.Send(R"({"command":"AUTH","code":"SUCCESS","stat":"STRENGTH","id":"alice","token":")" + token +
          "\"}");
  ASSERT_TRUE(ws.Receive());
  const auto pushed = ws.Receive();
  ASSERT_TRUE(pushed);
  const auto message = velmora::Decode<velmora::VelmoraMessage>(*pushed);
  ASSERT_TRUE(message && message->battle && message->battle->firstTeam);
  EXPECT_EQ(message->battle->round, 2);
  const auto* me = message->battle->firstTeam->Find("alice");
  ASSERT_TRUE(me && *me);
  EXPECT_EQ((*me)->HP, healed) << "the draught after round 2 is applied again";
}
