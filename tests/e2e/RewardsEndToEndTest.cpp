// The rewards screen end to end, headless through the driver against a spawned velmora-realm,
// opened from World's bottom bar as a player would:
// - the daily calendar is offered, day 1 claimed, and a second claim the same day refused;
// - battles won complete a daily quest, whose claim brings its crystals by the realm's push;
// - a free chest opens and then shows its timer again;
// - premium bought with crystals doubles the walk on World and keeps the advert away;
// - a rewarded video pays 25 crystals and then the offer waits out its cooldown.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "ContentEdit.h"
#include "PlayerSession.h"
#include "client/rewards/RewardRules.h"
#include "realm/testkit/HttpClient.h"
#include "services/DeviceClock.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTreasury = "Canvas/Board/Treasury/";
constexpr const char* kQuests = "Canvas/Board/Quests/List/Viewport/Content/";

class RewardsEndToEnd : public PlayerSession {
 protected:
  bool WaitFor(const std::function<bool()>& done, int rounds = 1500) {
    return game->StepUntil(done, rounds);
  }
  void OpenRewards() {
    Step(2);
    if (Shown("Canvas/RenameWindow")) {
      ASSERT_EQ(game->Do(Click("Canvas/RenameWindow/Later")), "");
    }
    ASSERT_EQ(game->Do(Click("Canvas/BottomBar/Rewards")), "");
    ASSERT_EQ(WaitScene("Rewards"), "") << Logs();
  }
  void BackToTheWorld() {
    ASSERT_EQ(game->Do(Click("Canvas/Board/Back")), "");
    ASSERT_EQ(WaitScene("World"), "") << Logs();
  }
  void Screenshot(const std::string& name) {
    const fs::path shots = fs::path(VELMORA_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    game->Do(R"({"cmd":"screenshot","file":)" + Quote((shots / name).string()) + "}");
  }
  int Hero(const char* key) {
    auto d = game->Call(R"({"cmd":"state"})");
    const auto& c = d["result"]["character"];
    return c.IsObject() && c.HasMember(key) && c[key].IsInt() ? c[key].GetInt() : -1;
  }
  std::string AccountId() {
    auto d = game->Call(R"({"cmd":"state"})");
    const auto& c = d["result"]["character"];
    return c.IsObject() && c.HasMember("accountId") && c["accountId"].IsString()
               ? c["accountId"].GetString()
               : "";
  }
  realm::testkit::HttpAnswer Admin(const std::string& target, const std::string& body) {
    std::ifstream in(tmp.path() / "realm" / "admin.key");
    std::string key;
    std::getline(in, key);
    return realm::testkit::Http(realm->gamePort(), "POST", target, body,
                                {"X-Admin-Key: " + key, "Content-Type: application/json"});
  }

  // The realm again on its own content: the seed with a Marsh Rat that falls to the first blow
  // and a first daily quest of two wins, so that the walk does not hang on the dice.
  // A new hero on the world map of a realm with the weak rat, its rename window put off; the
  // account id is left empty when the game has none.
  void ArriveWithAWeakRat(std::string& account) {
    RealmWithAWeakRat();
    StartGame();
    RegisterAndReachTheWorld();
    Step(2);
    if (Shown("Canvas/RenameWindow")) {
      ASSERT_EQ(game->Do(Click("Canvas/RenameWindow/Later")), "");
    }
    account = AccountId();
  }
  void RealmWithAWeakRat() {
    realm.reset();
    const fs::path to = tmp.path() / "realm" / "game";
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "realm" / "data"))
      if (e.path().extension() == ".json")
        fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
    const auto edit = [&](const char* file,
                          const std::function<void(rapidjson::Document&)>& change) {
      EditContent(to / file, change);
    };
    edit("monsters.json", [](rapidjson::Document& d) {
      auto& rat = d["monsters"][0];
      ASSERT_EQ(rat["id"].GetInt(), 1);
      rat["maxHP"].SetInt(1);
      for (auto& stat : rat["stats"].GetObject()) stat.value.SetInt(1);
    });
    edit("events.json", [](rapidjson::Document& d) {
      for (auto& e : d["events"].GetArray())
        if (e["id"].GetInt() == 21) e["conditionCount"].SetInt(2);
    });
    realm = std::make_unique<realm::testkit::RealmProcess>(tmp.path() / "realm");
  }
  // A battle against one Marsh Rat formed by the maintainer route, played out (the round timer
  // chooses for the hero) and left for the screen it was called from.
  void WinABattle(const std::string& accountId, const std::string& back) {
    const auto formed = Admin("/realm-admin/battle/form",
                              R"({"first":[")" + accountId + R"("],"monsters":[1],"seed":7})");
    ASSERT_EQ(formed.status, 200) << formed.body;
    ASSERT_EQ(WaitScene("Battle"), "") << Logs();
    for (int i = 0; i < 40 && !Shown("Canvas/afterBattleWindow"); ++i) {
      if (Shown("Canvas/SkillPanel/ReadyButton")) game->Do(Click("Canvas/SkillPanel/ReadyButton"));
      ASSERT_EQ(Admin("/realm-admin/clock", R"({"advance":31})").status, 200);
      Advance(6);
      Step(20);
    }
    ASSERT_TRUE(WaitFor([&] { return Shown("Canvas/afterBattleWindow"); })) << Logs();
    EXPECT_EQ(Text("Canvas/afterBattleWindow/Winner"), "WIN");
    ASSERT_EQ(game->Do(Click("Canvas/afterBattleWindow/Leave")), "");
    ASSERT_EQ(WaitScene(back), "") << Logs();
  }
  // The hero's x on the map after `frames` frames of walking towards the cell.
  float WalkFor(int cellX, int cellY, int frames) {
    const float cell = 0.4f;
    const std::string tapped =
        game->Do(R"({"cmd":"tap","space":"world","x":)" + std::to_string((cellX + 0.5f) * cell) +
                 R"(,"y":)" + std::to_string((cellY + 0.5f) * cell) + "}");
    EXPECT_EQ(tapped, "");
    Step(frames);
    auto d = game->Call(R"({"cmd":"position","path":"Player"})");
    return d["ok"].GetBool() ? d["result"]["x"].GetFloat() : NAN;
  }
  float HeroX() {
    auto d = game->Call(R"({"cmd":"position","path":"Player"})");
    return d["ok"].GetBool() ? d["result"]["x"].GetFloat() : NAN;
  }
};

TEST_F(RewardsEndToEnd, TheDailyRewardIsClaimedOnceAndPremiumNeedsCrystals) {
  // A player who has named the hero before.
  StorePreference("isFirstSign", "false");
  StartGame();
  RegisterAndReachTheWorld();
  OpenRewards();

  // The calendar is offered at once; day 1 is today's.
  ASSERT_EQ(WaitPath("Canvas/DailyRewardPanel/Days/Day1"), "") << Logs();
  ASSERT_TRUE(Shown("Canvas/DailyRewardPanel"));
  EXPECT_EQ(Text("Canvas/DailyRewardPanel/Days/Day1/Title"), "Day: 1");
  EXPECT_TRUE(Shown("Canvas/DailyRewardPanel/Days/Day1/Frame"));
  EXPECT_FALSE(Shown("Canvas/DailyRewardPanel/Days/Day2/Frame"));
  Screenshot("rewards-calendar.png");
  ASSERT_EQ(game->Do(Click("Canvas/DailyRewardPanel/Days/Day1")), "");
  ASSERT_TRUE(WaitFor([&] { return !Shown("Canvas/DailyRewardPanel"); })) << Logs();
  EXPECT_NE(Pref("LastDailyRewardTime"), "");

  // The device forgets the claim; the realm does not: day 2 is offered and refused today.
  EXPECT_EQ(game->Quit(), 0);
  StorePreference("LastDailyRewardTime", "");
  StartGame();
  ASSERT_EQ(WaitScene("World"), "") << Logs();
  OpenRewards();
  ASSERT_EQ(WaitPath("Canvas/DailyRewardPanel/Days/Day2"), "") << Logs();
  EXPECT_TRUE(Shown("Canvas/DailyRewardPanel/Days/Day1/Finished")) << "day 1 is claimed";
  EXPECT_TRUE(Shown("Canvas/DailyRewardPanel/Days/Day2/Frame"));
  // Day 2 is today's now; the realm refuses it until tomorrow, so the panel stays.
  ASSERT_EQ(game->Do(Click("Canvas/DailyRewardPanel/Days/Day2")), "");
  ASSERT_TRUE(WaitFor([&] { return Logs().find("claimed_today") != std::string::npos; })) << Logs();
  EXPECT_TRUE(Shown("Canvas/DailyRewardPanel"));
  EXPECT_EQ(Pref("LastDailyRewardTime"), "") << "only a paid claim is stored";

  // An achievement's item reward is an item tile: a tap shows the item in the item window.
  ASSERT_EQ(game->Do(Click("Canvas/DailyRewardPanel/Close")), "");
  Screenshot("rewards.png");
  const std::string pendant =
      "Canvas/Board/Achievements/List/Viewport/Content/Quest43/NotFinished/aNotRewards/Item";
  ASSERT_TRUE(WaitFor([&] { return Shown(pendant); })) << Logs();
  ASSERT_EQ(game->Do(Click(pendant)), "");
  ASSERT_TRUE(WaitFor([&] { return Shown("Canvas/ItemInfoWindow"); })) << Logs();
  EXPECT_EQ(Text("Canvas/ItemInfoWindow/Name"), "Amber Pendant");
  Screenshot("rewards-item-window.png");
  ASSERT_EQ(game->Do(Click("Canvas/ItemInfoWindow/Close")), "");
  ASSERT_TRUE(WaitFor([&] { return !Shown("Canvas/ItemInfoWindow"); })) << Logs();

  // Premium: the window asks for confirmation; without enough crystals the realm says no.
  ASSERT_EQ(game->Do(Click(std::string(kTreasury) + "BuyPremium")), "");
  EXPECT_EQ(Text("Canvas/PremiumWindow/Status"), "Do you confirm your purchase?");
  ASSERT_EQ(game->Do(Click("Canvas/PremiumWindow/ThirtyDays")), "");
  ASSERT_EQ(game->Do(Click("Canvas/PremiumWindow/Confirm")), "");
  ASSERT_TRUE(WaitFor([&] {
    return Text("Canvas/PremiumWindow/Status") != "Do you confirm your purchase?";
  })) << Logs();
  EXPECT_EQ(Text("Canvas/PremiumWindow/Status"), "Not enough crystals");
  EXPECT_EQ(Text(std::string(kTreasury) + "PremiumLabel"), "BASE ACCOUNT");
  EXPECT_EQ(game->Quit(), 0);
}

TEST_F(RewardsEndToEnd, BattlesWonCompleteADailyQuestWhoseCrystalsArriveByPush) {
  std::string account;
  ArriveWithAWeakRat(account);
  ASSERT_NE(account, "");

  // Not reached after one win: the quest shows its progress and no claim.
  WinABattle(account, "World");
  OpenRewards();
  const std::string quest = std::string(kQuests) + "Quest21/";
  ASSERT_EQ(WaitPath(quest + "NotFinished"), "") << Logs();
  ASSERT_TRUE(WaitFor([&] { return Shown(quest + "NotFinished"); })) << Logs();
  EXPECT_EQ(Text(quest + "NotFinished/Progress/Value"), "1 / 2");
  EXPECT_FALSE(Shown(quest + "Finished/ClaimButton"));
  BackToTheWorld();

  // The second win reaches it; the claim pays 2 crystals, which the realm's push brings.
  WinABattle(account, "World");
  OpenRewards();
  ASSERT_TRUE(WaitFor([&] { return Shown(quest + "Finished/ClaimButton"); })) << Logs();
  const int crystals = Hero("crystals");
  ASSERT_GE(crystals, 0);
  EXPECT_EQ(Text("Canvas/Purse/Crystals"), std::to_string(crystals));
  ASSERT_EQ(game->Do(Click(quest + "Finished/ClaimButton")), "");
  ASSERT_TRUE(WaitFor([&] { return Hero("crystals") == crystals + 2; })) << Logs();
  ASSERT_TRUE(WaitFor([&] { return Shown(quest + "Finished/Done"); })) << Logs();
  EXPECT_FALSE(Shown(quest + "Finished/ClaimButton"));
  EXPECT_EQ(Text("Canvas/Purse/Crystals"), std::to_string(crystals + 2));
  EXPECT_EQ(game->Quit(), 0);
}

TEST_F(RewardsEndToEnd, AFreeChestOpensAndThenShowsItsTimerAgain) {
  StartGame();
  RegisterAndReachTheWorld();
  OpenRewards();
  // The first look starts the wooden chest's 8-hour timer on the device and on the realm.
  const std::string chest = std::string(kTreasury) + "Chests/WoodenChest/";
  ASSERT_TRUE(WaitFor([&] { return Shown(chest + "Timer"); })) << Logs();
  EXPECT_FALSE(Shown(chest + "FreeIcon"));
  ASSERT_TRUE(WaitFor([&] { return Text(chest + "Count") != "0 / 0"; })) << "the realm listed it";
  EXPECT_EQ(game->Quit(), 0);

  // Eight hours later on both clocks (the device's stored moment, the realm's clock).
  StorePreference("Chest_NORMAL", velmora::rewards::StoreMoment(services::DeviceClock::Now() - 60));
  ASSERT_EQ(Admin("/realm-admin/clock", R"({"advance":28860})").status, 200);
  StartGame();
  ASSERT_EQ(WaitScene("World"), "") << Logs();
  OpenRewards();
  ASSERT_TRUE(WaitFor([&] { return Shown(chest + "FreeIcon"); })) << Logs();
  // The chest knows its event once the realm's list has come: its keys are counted.
  ASSERT_TRUE(WaitFor([&] { return Text(chest + "Count") != "0 / 0"; })) << Logs();
  EXPECT_FALSE(Shown(chest + "Timer"));
  EXPECT_EQ(Text(chest + "Open/Text"), "Free");

  ASSERT_EQ(game->Do(Click(chest + "Open")), "");
  ASSERT_TRUE(WaitFor([&] { return Shown("Canvas/ChestRewardWindow"); })) << Logs();
  EXPECT_NE(Text("Canvas/ChestRewardWindow/Gold/Text"), "0") << "the wooden chest pays gold";
  Step(5);
  Screenshot("rewards-chests.png");
  // A free chest is followed by a rewarded video.
  EXPECT_NE(Logs().find("A rewarded video starts"), std::string::npos) << Logs();
  ASSERT_EQ(game->Do(Click("Canvas/ChestRewardWindow/Close")), "");

  // The timer runs again from eight hours; the free opening is gone, the crystal price is back.
  ASSERT_TRUE(WaitFor([&] { return Shown(chest + "Timer"); })) << Logs();
  const std::string timer = Text(chest + "Timer/Text");
  EXPECT_TRUE(timer == "8 h : 0 m" || timer == "7 h : 59 m") << timer;
  EXPECT_FALSE(Shown(chest + "FreeIcon"));
  ASSERT_TRUE(WaitFor([&] { return Shown(chest + "BuyButton"); })) << Logs();
  EXPECT_EQ(Text(chest + "BuyButton/Text"), "10");
  EXPECT_EQ(game->Quit(), 0);
}

TEST_F(RewardsEndToEnd, PremiumDoublesTheWalkAndKeepsTheAdvertAway) {
  std::string account;
  ArriveWithAWeakRat(account);
  ASSERT_NE(account, "");
  // A base account's walk: six frames towards a cell two to the east.
  const float start = HeroX();
  const float plain = WalkFor(-4, -4, 6) - start;
  ASSERT_GT(plain, 0.f);
  Step(200);  // arrives

  // One day of premium for the start purse's 10 crystals.
  OpenRewards();
  ASSERT_EQ(WaitPath(std::string(kQuests) + "Quest21"), "") << Logs();
  ASSERT_EQ(game->Do(Click(std::string(kTreasury) + "BuyPremium")), "");
  ASSERT_EQ(game->Do(Click("Canvas/PremiumWindow/OneDay")), "");
  Screenshot("rewards-premium.png");
  ASSERT_EQ(game->Do(Click("Canvas/PremiumWindow/Confirm")), "");
  ASSERT_TRUE(WaitFor([&] { return !Shown("Canvas/PremiumWindow"); })) << Logs();
  ASSERT_TRUE(WaitFor([&] {
    return Text(std::string(kTreasury) + "PremiumLabel") ==
           "PREMIUM ACCOUNT\n Days: 1 Hours: 0 Minutes: 0";
  })) << Text(std::string(kTreasury) + "PremiumLabel");
  EXPECT_EQ(Hero("crystals"), 0);
  Screenshot("rewards-premium-active.png");
  BackToTheWorld();

  // The same six frames back towards the cell between cover twice the ground.
  Step(30);  // the world screen puts the hero back where it stood
  if (Shown("Canvas/RenameWindow")) {
    ASSERT_EQ(game->Do(Click("Canvas/RenameWindow/Later")), "");
  }
  const float from = HeroX();
  EXPECT_NEAR(from, start + 0.8f, 0.01f) << "two cells east of the start";
  const float premium = from - WalkFor(-5, -4, 6);
  EXPECT_NEAR(premium, 2 * plain, 0.02f);
  Step(200);

  // The battle after which a base account would see its advert shows none.
  EXPECT_EQ(game->Quit(), 0);
  engine::PlayerPrefs::Open(data);
  engine::PlayerPrefs::SetInt("BattleCount", 4);
  engine::PlayerPrefs::Close();
  StartGame();
  ASSERT_EQ(WaitScene("World"), "") << Logs();
  WinABattle(account, "World");
  EXPECT_EQ(Logs().find("between-battles video starts"), std::string::npos) << Logs();
  auto count = game->Call(R"({"cmd":"prefs","key":"BattleCount"})");
  ASSERT_TRUE(count["result"].IsInt()) << "BattleCount is a number";
  EXPECT_EQ(count["result"].GetInt(), 5) << "counted on, no advert asked for";
  EXPECT_EQ(game->Quit(), 0);
}

TEST_F(RewardsEndToEnd, ARewardedVideoPaysTwentyFiveCrystalsAndThenWaitsItsCooldown) {
  // A device whose last video was long ago.
  StorePreference("VideoForCrystals",
                  velmora::rewards::StoreMoment(services::DeviceClock::Now() - 3600));
  StartGame();
  RegisterAndReachTheWorld();
  OpenRewards();
  const std::string video = std::string(kTreasury) + "Video/";
  ASSERT_TRUE(WaitFor([&] { return Shown(video + "Watch"); })) << Logs();
  EXPECT_FALSE(Shown(video + "Timer"));
  const int crystals = Hero("crystals");
  ASSERT_GE(crystals, 0);

  ASSERT_EQ(game->Do(Click(video + "Watch")), "");
  EXPECT_NE(Logs().find("A rewarded video starts"), std::string::npos) << Logs();
  // The stand-in video plays five seconds to its end; the payout follows.
  Advance(6);
  ASSERT_TRUE(WaitFor([&] { return Hero("crystals") == crystals + 25; })) << Logs();
  auto count = game->Call(R"({"cmd":"prefs","key":"BattleCount"})");
  EXPECT_TRUE(count["result"].IsInt() && count["result"].GetInt() == 0)
      << "the payout resets the advert counter";

  // The offer waits its ten minutes.
  EXPECT_FALSE(Shown(video + "Watch"));
  ASSERT_TRUE(Shown(video + "Timer"));
  const std::string timer = Text(video + "Timer");
  EXPECT_TRUE(timer.rfind("9 m : ", 0) == 0 || timer == "10 m : 0 s") << timer;
  EXPECT_EQ(game->Quit(), 0);
}

}  // namespace
}  // namespace velmora_e2e
