// The rewards screen end to end, headless through the driver against a spawned velmora-realm:
// a named hero opens it from World's bottom bar, is offered the daily calendar and claims day 1,
// is refused a second claim on the same day, and tries to buy premium.
#include <gtest/gtest.h>

#include <functional>

#include "PlayerSession.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;

class RewardsEndToEnd : public PlayerSession {
 protected:
  bool WaitFor(const std::function<bool()>& done, int rounds = 1500) {
    for (int i = 0; i < rounds; ++i) {
      if (done()) return true;
      game->Do(R"({"cmd":"step","frames":2})");
    }
    return false;
  }
  void OpenRewards() {
    Step(2);
    if (Shown("Canvas/RenameWindow")) {
      ASSERT_EQ(game->Do(Click("Canvas/RenameWindow/Later")), "");
    }
    ASSERT_EQ(game->Do(Click("Canvas/BottomBar/Rewards")), "");
    ASSERT_EQ(game->Do(WaitScene("Rewards")), "") << Logs();
  }
};

TEST_F(RewardsEndToEnd, TheDailyRewardIsClaimedOnceAndPremiumNeedsCrystals) {
  // A player who has named the hero before.
  StorePreference("isFirstSign", "false");
  StartGame();
  RegisterAndReachTheWorld();
  OpenRewards();

  // The calendar is offered at once; day 1 is today's.
  ASSERT_EQ(game->Do(WaitPath("Canvas/DailyRewardPanel/Days/Day1")), "") << Logs();
  ASSERT_TRUE(Shown("Canvas/DailyRewardPanel"));
  EXPECT_EQ(Text("Canvas/DailyRewardPanel/Days/Day1/Title"), "Day: 1");
  EXPECT_TRUE(Shown("Canvas/DailyRewardPanel/Days/Day1/Frame"));
  EXPECT_FALSE(Shown("Canvas/DailyRewardPanel/Days/Day2/Frame"));
  const fs::path shots = fs::path(VELMORA_BINARY_DIR) / "screenshots";
  fs::create_directories(shots);
  game->Do(R"({"cmd":"screenshot","file":)" + Quote((shots / "rewards-calendar.png").string()) +
           "}");
  ASSERT_EQ(game->Do(Click("Canvas/DailyRewardPanel/Days/Day1")), "");
  ASSERT_TRUE(WaitFor([&] { return !Shown("Canvas/DailyRewardPanel"); })) << Logs();
  EXPECT_NE(Pref("LastDailyRewardTime"), "");

  // The device forgets the claim; the realm does not: day 2 is offered and refused today.
  EXPECT_EQ(game->Quit(), 0);
  StorePreference("LastDailyRewardTime", "");
  StartGame();
  ASSERT_EQ(game->Do(WaitScene("World")), "") << Logs();
  OpenRewards();
  ASSERT_EQ(game->Do(WaitPath("Canvas/DailyRewardPanel/Days/Day2")), "") << Logs();
  EXPECT_TRUE(Shown("Canvas/DailyRewardPanel/Days/Day1/Finished")) << "day 1 is claimed";
  EXPECT_TRUE(Shown("Canvas/DailyRewardPanel/Days/Day2/Frame"));
  // Day 2 is today's now; the realm refuses it until tomorrow, so the panel stays.
  ASSERT_EQ(game->Do(Click("Canvas/DailyRewardPanel/Days/Day2")), "");
  ASSERT_TRUE(WaitFor([&] { return Logs().find("claimed_today") != std::string::npos; }, 600))
      << Logs();
  EXPECT_TRUE(Shown("Canvas/DailyRewardPanel"));
  EXPECT_EQ(Pref("LastDailyRewardTime"), "") << "only a paid claim is stored";

  // Premium: the window asks for confirmation; without enough crystals the realm says no.
  ASSERT_EQ(game->Do(Click("Canvas/DailyRewardPanel/Close")), "");
  game->Do(R"({"cmd":"screenshot","file":)" + Quote((shots / "rewards.png").string()) + "}");
  ASSERT_EQ(game->Do(Click("Canvas/Board/Treasury/BuyPremium")), "");
  EXPECT_EQ(Text("Canvas/PremiumWindow/Status"), "Do you confirm your purchase?");
  ASSERT_EQ(game->Do(Click("Canvas/PremiumWindow/ThirtyDays")), "");
  ASSERT_EQ(game->Do(Click("Canvas/PremiumWindow/Confirm")), "");
  ASSERT_TRUE(WaitFor([&] {
    return Text("Canvas/PremiumWindow/Status") != "Do you confirm your purchase?";
  })) << Logs();
  EXPECT_EQ(Text("Canvas/PremiumWindow/Status"), "Not enough crystals");
  EXPECT_EQ(Text("Canvas/Board/Treasury/PremiumLabel"), "BASE ACCOUNT");
  EXPECT_EQ(game->Quit(), 0);
}

}  // namespace
}  // namespace velmora_e2e
