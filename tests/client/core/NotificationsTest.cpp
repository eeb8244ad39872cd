/*
 * Follows the reminders from being scheduled on focus loss to being withdrawn on focus gain or
 * shown when due, including across a restart of the game. The tests move the clock by changing
 * now, so hours pass without waiting, and an engine step then shows what has become due. The
 * fixture's constructor starts the session and creates the component, so each test begins with one
 * that is already running.
 */
#include "client/core/Notifications.h"

#include "SessionFixture.h"
#include "services/LocalNotifications.h"

namespace velmora_test {
namespace {

using services::LocalNotifications;

class NotificationsTest : public SessionFixture {
 protected:
  NotificationsTest() {
    Start();
    engine::GameObject::Create("Notifications").AddComponent<velmora::Notifications>();
    // One step lets the component start before a test sends it a focus change.
    engine().Step(1);
  }
};

TEST_F(NotificationsTest, FocusLossSchedulesThreeRemindersAndFocusGainWithdrawsThemAll) {
  engine().SetApplicationFocus(false);
  const auto pending = LocalNotifications::Pending();
  ASSERT_EQ(pending.size(), 3u);
  const std::int64_t hours[] = {8, 24, 168};
  const char* titles[] = {"A free chest is waiting", "Your daily reward", "Velmora misses you"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Times are in seconds: 8, 24 and 168 hours are 28,800, 86,400 and 604,800. Comparing by index
    // also checks that the soonest reminder comes first.
    EXPECT_EQ(pending[i].fireAt, now + hours[i] * 3600);
    EXPECT_EQ(pending[i].title, titles[i]);
    EXPECT_FALSE(pending[i].body.empty());
    EXPECT_EQ(pending[i].body.find("PUSH/"), std::string::npos) << "the body is translated";
    EXPECT_EQ(pending[i].smallIcon, "icon_0");
    EXPECT_EQ(pending[i].largeIcon, "icon_1");
    EXPECT_EQ(pending[i].intentData, velmora::Notifications::kOpeningData);
  }
  // Coming back within 8 hours leaves none.
  now += 3 * 3600;
  engine().SetApplicationFocus(true);
  EXPECT_TRUE(LocalNotifications::Pending().empty());
  engine().Step(2);
  EXPECT_TRUE(LocalNotifications::Shown().empty());
  // Each focus loss schedules three again.
  engine().SetApplicationFocus(false);
  EXPECT_EQ(LocalNotifications::Pending().size(), 3u);
}

TEST_F(NotificationsTest, ScheduledRemindersOutliveTheGameAndShowWhenDueWhileItRuns) {
  engine().SetApplicationFocus(false);
  // Focus is not regained before the restart, as that would withdraw the reminders.
  Restart();
  ASSERT_EQ(LocalNotifications::Pending().size(), 3u) << ReadFile("notifications.json");

  // Moving on by exactly 8 hours makes the first reminder due and leaves those for 24 and 168
  // hours pending.
  now += 8 * 3600;
  engine().Step(1);
  ASSERT_EQ(LocalNotifications::Shown().size(), 1u);
  EXPECT_EQ(LocalNotifications::Shown()[0].title, "A free chest is waiting");
  EXPECT_TRUE(Logged("Notification: A free chest is waiting"));
  EXPECT_EQ(LocalNotifications::Pending().size(), 2u);

  // The clock is now 208 hours past scheduling, beyond 168, so both remaining reminders become due
  // in the same step.
  now += 200 * 3600;
  engine().Step(1);
  EXPECT_EQ(LocalNotifications::Shown().size(), 3u);
  EXPECT_TRUE(LocalNotifications::Pending().empty());
  Restart();
  EXPECT_TRUE(LocalNotifications::Pending().empty()) << "shown ones are not kept";
}

TEST_F(NotificationsTest, StartLogsTheDailyTitleAndOnlyOneInstanceLives) {
  EXPECT_TRUE(Logged("Your daily reward"));
  engine::GameObject::Create("Notifications").AddComponent<velmora::Notifications>();
  engine().Step(1);
  engine().SetApplicationFocus(false);
  // Two live instances would each schedule three reminders and give six.
  EXPECT_EQ(LocalNotifications::Pending().size(), 3u) << "a second instance scheduled again";
}

}  // namespace
}  // namespace velmora_test
