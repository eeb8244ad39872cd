// The event operations on the wire of an in-process realm: the encrypted payloads of the chest,
// video and premium requests must decrypt to the caller's own session and are used once; every
// route answers hostile input with a 4xx and a reason and changes nothing.
#include <gtest/gtest.h>

#include "client/net/Crypto.h"
#include "protocol/Json.h"
#include "realm/game/Battles.h"
#include "realm/game/GameModule.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/PayloadCipher.h"
#include "realm/game/Rewards.h"
#include "realm/server/Statement.h"
#include "realm/testkit/RealmHarness.h"

using realm::game::test::RealmHarness;
using realm::game::test::Reply;

namespace {

// A realm with two signed-in players, a known payload password and known balances, from which a
// test can send sealed requests as alice. The realm is declared before the tokens because members
// are initialised in that order and the sign-ins need it.
struct Fixture {
  Fixture() : token(realm.SignIn("alice")), otherToken(realm.SignIn("bob")) {
    password = realm::game::MakePayloadPassword();
    // Runs on the loop's thread, which also serves the requests, so the rows are in place before a
    // test sends its first one.
    realm.OnLoop([this](realm::game::GameModule& game) {
      realm::Statement(game.db(),
                       "CREATE TABLE IF NOT EXISTS remote_config(key TEXT PRIMARY KEY, value TEXT "
                       "NOT NULL)")
          .Run();
      realm::Statement(game.db(), "INSERT INTO remote_config(key, value) VALUES('pass', ?)")
          .Bind(1, password)
          .Run();
      // Without a WHERE clause this sets each existing hero row, bob's as well as alice's.
      realm::Statement(game.db(), "UPDATE game_heroes SET crystals = 500").Run();
      realm::Statement(
          game.db(),
          "INSERT INTO game_consumables(account_id, consumable_id, count) VALUES "
          "('alice', 1, 3) ON CONFLICT(account_id, consumable_id) DO UPDATE SET count = 3")
          .Run();
    });
  }

  std::string As(const std::string& path, const std::string& query = "") {
    return path + RealmHarness::Auth(token, "alice") + query;
  }
  // An empty pass means the fixture's own password; another one yields a payload that the realm
  // cannot open.
  std::string Sealed(const std::string& plain, const std::string& pass = "") {
    return velmora::Encode(velmora::Crypto::Encrypt(plain, pass.empty() ? password : pass));
  }
  // The session token and the time are encrypted separately, the time as the request's secret,
  // while the reward itself is sent in the clear. Tests can thus spoil the token, the time or the
  // amount alone.
  std::string RewardBody(const std::string& tokenText, const std::string& time, int crystals = 25) {
    velmora::RewardReq req(velmora::Crypto::Encrypt(tokenText, password));
    req.secret =
        std::make_shared<velmora::AESEncryptedText>(velmora::Crypto::Encrypt(time, password));
    auto r = std::make_shared<velmora::Reward>();
    r->rewardsType = velmora::RewardsType::CRYSTALS;
    r->amount = crystals;
    req.rewards->push_back(r);
    return velmora::Encode(req);
  }
  // Only the account is encrypted; the number of days is plain.
  std::string PremiumBody(const std::string& account, int days) {
    return velmora::Encode(
        velmora::PremiumAccountReq(velmora::Crypto::Encrypt(account, password), days));
  }
  // Taken from the realm's clock, not the system's, so the time stays right after a test has moved
  // the clock.
  std::string Now() { return std::to_string(realm.clock().NowSeconds()); }

  // What a refused request must leave alone.
  std::string Snapshot() {
    // Joins balances, consumables, event progress and reward state into one string, so that a
    // single comparison shows whether a request changed them. The third query gives 4/1 for four
    // player events of which one is finished. Its coalesce is needed because a sum over no rows is
    // NULL, which would make the whole concatenation NULL.
    std::string s;
    realm.OnLoop([&s](realm::game::GameModule& game) {
      for (const char* sql :
           {"SELECT group_concat(account_id || crystals || '/' || gold, ',') FROM game_heroes",
            "SELECT group_concat(consumable_id || ':' || count, ',') FROM game_consumables",
            "SELECT count(*) || '/' || coalesce(sum(finished), 0) FROM game_player_events",
            "SELECT group_concat(premium_ends_at || '/' || video_next_at, ',') FROM "
            "game_reward_state"}) {
        realm::Statement q(game.db(), sql);
        s += (q.Step() ? q.Text(0) : std::string("?")) + ";";
      }
    });
    return s;
  }
  // Returns the id of alice's own event row, which submitChest expects, after finding it by the
  // definition's id 50. Listing creates the player's rows, which Snapshot counts, so call this
  // before taking a snapshot to compare with.
  std::int64_t ChestId() {
    const Reply r = realm.Get(As("/event/getEvents", "&kind=COLLECT_CHEST"));
    const auto list = velmora::DecodeList<velmora::PlayerGameEvent>(r.body);
    if (list)
      for (const auto& e : *list)
        if (e && e->gameEvent && e->gameEvent->id == 50) return e->id;
    ADD_FAILURE() << "no wooden chest in " << r.body;
    return 0;
  }

  RealmHarness realm;
  std::string token, otherToken, password;
};

TEST(RewardRoutes, ReplayedOrAlteredPayloadsAreRefused) {
  Fixture f;
  const std::string chest = f.As("/event/submitChest", "&eventId=" + std::to_string(f.ChestId()) +
                                                           "&isFree=False&isBuy=False");
  std::string altered = f.Sealed(f.token);
  // The key with its quotes, colon and the value's opening quote is 17 characters long, so this
  // hits the first character of the ciphertext. Flipping the lowest bit turns B into C, for
  // example, and leaves the JSON around it intact.
  altered[altered.find("\"encryptedText\":\"") + 17] ^= 0x01;  // one Base64 letter changed
  const std::string before = f.Snapshot();
  // In turn: a damaged ciphertext, another player's token, the account id in place of the token,
  // and the right token under another password.
  for (const std::string& body : {altered, f.Sealed(f.otherToken), f.Sealed("alice"),
                                  f.Sealed(f.token, realm::game::MakePayloadPassword())}) {
    const Reply r = f.realm.Post(chest, body);
    EXPECT_EQ(r.status, 403) << body << " -> " << r.body;
    EXPECT_EQ(f.Snapshot(), before);
  }
  // Kept in a variable, because the replay below has to send exactly the same bytes.
  const std::string good = f.Sealed(f.token);
  const Reply opened = f.realm.Post(chest, good);
  ASSERT_EQ(opened.status, 200) << opened.body;
  const auto won = velmora::DecodeList<velmora::Reward>(opened.body);
  ASSERT_TRUE(won);
  EXPECT_EQ(won->size(), 2u);
  const std::string after = f.Snapshot();
  // The same payload again, and with keys given back so only the replay can refuse it.
  f.realm.OnLoop([](realm::game::GameModule& game) {
    realm::Statement(game.db(), "UPDATE game_consumables SET count = 3 WHERE consumable_id = 1")
        .Run();
  });
  const std::string refilled = f.Snapshot();
  const Reply replay = f.realm.Post(chest, good);
  EXPECT_EQ(replay.status, 409) << replay.body;
  EXPECT_NE(replay.body.find("already used"), std::string::npos);
  EXPECT_EQ(f.Snapshot(), refilled);
  (void)after;

  const std::string reward = f.RewardBody(f.token, f.Now());
  ASSERT_EQ(f.realm.Post(f.As("/event/reward"), reward).body, "true");
  // Once the cooldown is over, the 409 below can no longer come from it, only from the payload
  // having been used.
  f.realm.clock().Advance(std::chrono::seconds(realm::game::kVideoCooldownSeconds + 1));
  EXPECT_EQ(f.realm.Post(f.As("/event/reward"), reward).status, 409)
      << "replayed after the cooldown";

  const std::string premium = f.PremiumBody("alice", 1);
  ASSERT_EQ(f.realm.Post(f.As("/purchase/activatePremium"), premium).body, "true");
  // Taken after the paid activation: the replay must neither charge again nor extend the premium
  // time.
  const std::string paid = f.Snapshot();
  EXPECT_EQ(f.realm.Post(f.As("/purchase/activatePremium"), premium).status, 409);
  EXPECT_EQ(f.Snapshot(), paid);
}

TEST(RewardRoutes, HostileInputIsRefusedWithAReasonAndChangesNothing) {
  Fixture f;
  // Fetching the id here also creates the event rows before the snapshot. The flags are left out
  // so that a row can supply bad ones.
  const std::string chestQuery = "&eventId=" + std::to_string(f.ChestId());
  const std::string chest = f.As("/event/submitChest", chestQuery + "&isFree=False&isBuy=False");
  const std::string stale = std::to_string(f.realm.clock().NowSeconds() - 3600);
  struct Case {
    const char* name;
    bool post;
    std::string target, body;
    int status;
  };
  // Apart from its flaw a row is kept valid where that matters, so the status points to one cause:
  // ChestUnknown carries a good payload, and its 404 comes from the id 777. Malformed input gives
  // 400, no session 401, a payload that is stale or not the caller's 403, an unknown id 404, and a
  // free chest asked for too early 409. SubmitHuge has 20 digits, more than 64 bits can hold.
  const std::vector<Case> cases = {
      {"KindUnknown", false, f.As("/event/getEvents", "&kind=BOGUS"), "", 400},
      {"KindMissing", false, f.As("/event/getEvents"), "", 400},
      {"TypeAsNumber", false, f.As("/event/getEventsByType", "&type=99"), "", 400},
      {"NoSession", false, "/event/getEvents?token=x&accountId=alice&kind=DAILY", "", 401},
      {"SubmitEmpty", true, f.As("/event/submitEvents"), "", 400},
      {"SubmitText", true, f.As("/event/submitEvents"), "abc", 400},
      {"SubmitNegative", true, f.As("/event/submitEvents"), "-1", 400},
      {"SubmitHuge", true, f.As("/event/submitEvents"), "99999999999999999999", 400},
      {"SubmitTrailing", true, f.As("/event/submitEvents"), "1 OR 1=1", 400},
      {"SubmitUnknown", true, f.As("/event/submitEvents"), "424242", 404},
      {"ChestNoBody", true, chest, "", 400},
      {"ChestBrokenJson", true, chest, "{\"salt\":", 400},
      {"ChestNoSalt", true, chest, R"({"encryptedText":"AAAA"})", 400},
      {"ChestUnknown", true, f.As("/event/submitChest", "&eventId=777&isFree=False&isBuy=False"),
       f.Sealed(f.token), 404},
      {"ChestBadFlag", true, f.As("/event/submitChest", chestQuery + "&isFree=maybe&isBuy=False"),
       f.Sealed(f.token), 400},
      {"ChestFreeTooEarly", true,
       f.As("/event/submitChest", chestQuery + "&isFree=True&isBuy=False"), f.Sealed(f.token), 409},
      {"RewardTooMuch", true, f.As("/event/reward"), f.RewardBody(f.token, f.Now(), 1000), 400},
      {"RewardStaleTime", true, f.As("/event/reward"), f.RewardBody(f.token, stale), 403},
      {"RewardTimeNotNumber", true, f.As("/event/reward"), f.RewardBody(f.token, "soon"), 403},
      {"RewardOtherToken", true, f.As("/event/reward"), f.RewardBody(f.otherToken, f.Now()), 403},
      {"RewardNoSecret", true, f.As("/event/reward"),
       velmora::Encode(velmora::RewardReq(velmora::Crypto::Encrypt(f.token, f.password))), 400},
      {"PremiumOtherAccount", true, f.As("/purchase/activatePremium"), f.PremiumBody("bob", 1),
       403},
      {"PremiumOddDays", true, f.As("/purchase/activatePremium"), f.PremiumBody("alice", 2), 400},
      {"PremiumNegativeDays", true, f.As("/purchase/activatePremium"), f.PremiumBody("alice", -30),
       400},
      {"PremiumNotJson", true, f.As("/purchase/activatePremium"), "alice", 400},
  };
  // Taken once for the whole table, so a change made by one row also fails the rows after it; the
  // first failing name is the one to look at.
  const std::string before = f.Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = c.post ? f.realm.Post(c.target, c.body) : f.realm.Get(c.target);
    EXPECT_EQ(r.status, c.status) << r.body;
    if (c.status != 401) {
      EXPECT_FALSE(r.body.empty()) << "a refusal gives its reason";
    }
    // Listing makes the player's rows; nothing else may change.
    if (!c.post) continue;
    EXPECT_EQ(f.Snapshot(), before);
  }
}

TEST(RewardRoutes, PremiumPurchaseAnswersFalseWithoutCrystalsAndShowsOnTheHero) {
  Fixture f;
  f.realm.OnLoop([](realm::game::GameModule& game) {
    // One crystal short of the price: with 10 the same purchase succeeds below and leaves 0.
    realm::Statement(game.db(), "UPDATE game_heroes SET crystals = 9").Run();
  });
  EXPECT_EQ(f.realm.Post(f.As("/purchase/activatePremium"), f.PremiumBody("alice", 1)).body,
            "false");
  f.realm.OnLoop([](realm::game::GameModule& game) {
    realm::Statement(game.db(), "UPDATE game_heroes SET crystals = 10").Run();
  });
  EXPECT_EQ(f.realm.Post(f.As("/purchase/activatePremium"), f.PremiumBody("alice", 1)).body,
            "true");
  velmora::Premium p;
  // Starts at -1 so that an absent hero row is not mistaken for a balance of 0.
  std::int64_t crystals = -1;
  f.realm.OnLoop([&](realm::game::GameModule& game) {
    p = realm::game::PremiumOfAccount(game.db(), game.content(), "alice",
                                      f.realm.clock().NowSeconds());
    realm::Statement q(game.db(), "SELECT crystals FROM game_heroes WHERE account_id = 'alice'");
    if (q.Step()) crystals = q.Int(0);
  });
  EXPECT_TRUE(p.active);
  // One day is 24 * 60 = 1440, so endDays counts minutes here, in spite of its name. The clock
  // stands still between the purchase and this reading, so the full day is left.
  EXPECT_EQ(p.endDays, 1440);
  EXPECT_EQ(crystals, 0);
}

TEST(RewardRoutes, ABattleWonCountsIntoTheQuestsThroughTheEndHook) {
  Fixture f;
  realm::game::BattleLineUp lineUp;
  lineUp.first = {"alice"};
  lineUp.monsters = {1};
  lineUp.locationId = 10;
  lineUp.seed = 3;
  f.realm.OnLoop([&](realm::game::GameModule& game) { game.battles().FormBattle(lineUp); });
  // Nobody chooses: the round timer acts for alice until the battle is over.
  bool over = false;
  for (int i = 0; i < 400 && !over; ++i) {
    // Each pass moves the realm's clock 16 seconds on and ticks at once, so the battle's timers
    // run out without real waiting. The limit of 400 passes, 6400 seconds of realm time, keeps a
    // battle that never finishes from hanging the test.
    f.realm.clock().Set(f.realm.clock().now() + std::chrono::seconds(16));
    f.realm.OnLoop([&](realm::game::GameModule& game) {
      game.Tick();
      // The result is read from the database. Writing to over from the loop's thread is no race,
      // since OnLoop returns only after the lambda has run.
      realm::Statement q(game.db(), "SELECT count(*) FROM battle_battles WHERE finished = 1");
      over = q.Step() && q.Int(0) > 0;
    });
  }
  ASSERT_TRUE(over);
  const Reply fought = f.realm.Get(f.As("/event/getEvents", "&kind=BATTLE_NPC"));
  const auto list = velmora::DecodeList<velmora::PlayerGameEvent>(fought.body);
  ASSERT_TRUE(list && !list->empty()) << fought.body;
  // The one battle must count once in each quest of this kind, not only in the first.
  for (const auto& e : *list) {
    ASSERT_TRUE(e && e->gameEvent);
    EXPECT_EQ(e->currentConditionCount, 1) << "event " << e->gameEvent->id;
  }
}

}  // namespace

namespace {

// The progress of event `defId` in the caller's quests or achievements.
int Progress(Fixture& f, const char* type, std::int64_t defId) {
  // Compares the definition's id, not the id of the player's row. The -1 for an event that is not
  // listed cannot be taken for real progress, which starts at 0.
  const Reply r = f.realm.Get(f.As("/event/getEventsByType", std::string("&type=") + type));
  const auto list = velmora::DecodeList<velmora::PlayerGameEvent>(r.body);
  if (list)
    for (const auto& e : *list)
      if (e && e->gameEvent && e->gameEvent->id == defId) return e->currentConditionCount;
  ADD_FAILURE() << "no event " << defId << " in " << r.body;
  return -1;
}

TEST(RewardRoutes, TheSignInAndAVendorsSaleCountIntoTheQuests) {
  Fixture f;  // alice has signed in once
  EXPECT_EQ(Progress(f, "QUEST", 25), 1) << "today's sign-in";
  EXPECT_EQ(Progress(f, "ACHIEVEMENT", 45), 1);
  // The new sign-in replaces the session token, so the fixture must take it over for the requests
  // that follow. The quest stays at 1 because a day counts once.
  f.token = f.realm.SignIn("alice");  // the same day again
  EXPECT_EQ(Progress(f, "QUEST", 25), 1);

  // In Harrowgate, whose quartermaster sells the Ashwood Cudgel (1001).
  f.realm.OnLoop([](realm::game::GameModule& game) {
    // Places alice directly, on the loop's thread, instead of having her travel there.
    game.world().SetPosition("alice", {-5, -2}, 0);
  });
  velmora::Item offer;
  // The id and the base id are both set to the ware's number, and the cell is -1.
  offer.id = offer.base_item_id = 1001;
  offer.inventorycell = -1;
  const Reply bought = f.realm.Post(f.As("/vendor/buyItems", "&buy=true"), velmora::Encode(offer));
  ASSERT_EQ(bought.status, 200) << bought.body;
  EXPECT_EQ(Progress(f, "QUEST", 26), 1);
  EXPECT_EQ(Progress(f, "ACHIEVEMENT", 46), 1);
  // A refused purchase counts nothing; selling counts nothing.
  offer.id = offer.base_item_id = 999999;
  // The same request with an unknown ware: the 404 must leave the count from the purchase above at
  // 1.
  EXPECT_EQ(f.realm.Post(f.As("/vendor/buyItems", "&buy=true"), velmora::Encode(offer)).status,
            404);
  EXPECT_EQ(Progress(f, "ACHIEVEMENT", 46), 1);
}

}  // namespace
