// The stand-in advertising service: a video plays for its time and reports once how it ended;
// closing early skips it (the one between battles only after a while); one video at a time.
#include <gtest/gtest.h>

#include <vector>

#include "services/Advertising.h"

namespace {

using services::AdKind;
using services::AdOutcome;
using services::Advertising;

class AdvertisingTest : public ::testing::Test {
 protected:
  // The service's state is static, so a video or count left by one test would otherwise reach the
  // next.
  void SetUp() override { Advertising::Reset(); }
  void TearDown() override { Advertising::Reset(); }
  std::vector<AdOutcome> outcomes;
  // Appends instead of overwriting, so a second report for the same video shows up as an extra
  // element.
  std::function<void(AdOutcome)> Record() {
    return [this](AdOutcome o) {
      outcomes.push_back(o);
    };
  }
};

TEST_F(AdvertisingTest, AVideoPlaysItsTimeAndReportsOnce) {
  Advertising::Show(AdKind::Interstitial, Record());
  EXPECT_TRUE(Advertising::Playing());
  // 299 frames of 1/60 s make about 4.98 s, one frame short of the 300 that fill 5 s.
  for (int frame = 0; frame < 299; ++frame) Advertising::Advance(1.0 / 60);
  EXPECT_TRUE(Advertising::Playing()) << "4.98 s of 5";
  EXPECT_NEAR(Advertising::Progress(), 299.0 / 300, 1e-9);
  EXPECT_TRUE(outcomes.empty());
  Advertising::Advance(1.0 / 60);
  // Time after the end must not bring a second report.
  Advertising::Advance(1.0);
  EXPECT_FALSE(Advertising::Playing());
  EXPECT_EQ(outcomes, std::vector<AdOutcome>{AdOutcome::Completed});
  EXPECT_EQ(Advertising::Started(AdKind::Interstitial), 1);
  EXPECT_EQ(Advertising::Started(AdKind::Rewarded), 0);
}

TEST_F(AdvertisingTest, ClosingEarly) {
  const struct {
    AdKind kind;
    double played;
    bool closes;
  } cases[] = {
      {AdKind::Rewarded, 0.5, true},
      {AdKind::Interstitial, 0.5, false},
      {AdKind::Interstitial, 2.0, true},
  };
  for (const auto& c : cases) {
    outcomes.clear();
    Advertising::Show(c.kind, Record());
    Advertising::Advance(c.played);
    EXPECT_EQ(Advertising::CanClose(), c.closes);
    // Called even when closing is not allowed yet; then it must change nothing and the video plays
    // on.
    Advertising::Close();
    EXPECT_EQ(Advertising::Playing(), !c.closes);
    if (c.closes) {
      EXPECT_EQ(outcomes, std::vector<AdOutcome>{AdOutcome::Skipped});
    } else {
      EXPECT_TRUE(outcomes.empty());
      // With the 0.5 s already played this passes the 5 s length, so the video completes and the
      // next case starts with none playing.
      Advertising::Advance(5);
      EXPECT_EQ(outcomes, std::vector<AdOutcome>{AdOutcome::Completed});
    }
  }
}

TEST_F(AdvertisingTest, OneVideoAtATime) {
  Advertising::Show(AdKind::Interstitial, Record());
  Advertising::Show(AdKind::Rewarded, Record());
  // The second request is answered at once with Unavailable, and the first video keeps playing.
  EXPECT_EQ(outcomes, std::vector<AdOutcome>{AdOutcome::Unavailable});
  EXPECT_EQ(Advertising::PlayingKind(), AdKind::Interstitial);
  Advertising::Advance(6);
  EXPECT_EQ(outcomes, (std::vector<AdOutcome>{AdOutcome::Unavailable, AdOutcome::Completed}));
  Advertising::Show(AdKind::Rewarded);  // no continuation is fine
  Advertising::Advance(6);
  EXPECT_FALSE(Advertising::Playing());
}

}  // namespace
