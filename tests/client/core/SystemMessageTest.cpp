/*
 * Checks the message window's showing and closing rules and pins the exact wording of several
 * message constants. MakeWindow builds a hidden window per case, ShowMessage activates it with a
 * text, and the engine's clock or HideOnClick then tries to close it. The cancel button decides
 * the outcome: an absent or hidden one lets the window close, a shown one keeps it open.
 */
#include "client/core/SystemMessage.h"

#include "SessionFixture.h"
#include "client/core/SysMsg.h"

namespace velmora_test {
namespace {

using velmora::SystemMessage;

class SystemMessageTest : public SessionFixture {
 protected:
  SystemMessageTest() { Start(); }

  // A hidden window with a text and, unless `cancel` is "none", a cancel button shown or hidden.
  SystemMessage& MakeWindow(const std::string& cancel) {
    engine::GameObject& window = engine::GameObject::Create("Message");
    engine::GameObject& text = engine::GameObject::Create("Text", &window.transform());
    auto& msg = window.AddComponent<SystemMessage>();
    msg.Msg = &text.AddComponent<engine::ui::Text>();
    msg.TimeToClose = 1.5f;
    // "none" leaves CancelButton unset, while "hidden" sets it to an inactive object, so the two
    // closing cases reach the window by different states.
    if (cancel != "none") {
      engine::GameObject& button = engine::GameObject::Create("Cancel", &window.transform());
      button.SetActive(cancel == "shown");
      msg.CancelButton = &button;
    }
    window.SetActive(false);
    return msg;
  }
};

TEST_F(SystemMessageTest, ShowsTheTextAndClosesByTimeOrTapUnlessItsCancelButtonIsShown) {
  struct Case {
    const char* cancel;
    bool closes;
  };
  // Time and tap each get a fresh window, so the result of one way of closing cannot mask the
  // other.
  for (const Case& c : {Case{"none", true}, Case{"hidden", true}, Case{"shown", false}}) {
    SCOPED_TRACE(c.cancel);
    SystemMessage& byTime = MakeWindow(c.cancel);
    byTime.ShowMessage(velmora::SysMsg::NOT_ENOUGH_GOLD);
    EXPECT_TRUE(byTime.gameObject().activeSelf());
    EXPECT_EQ(byTime.Msg->text, "Not enough gold.");
    // 1.4 s is just short of the 1.5 s TimeToClose; the further 0.2 s brings the total to 1.6 s,
    // just past it.
    engine().Advance(1.4);
    EXPECT_TRUE(byTime.gameObject().activeSelf()) << "closed before TimeToClose";
    engine().Advance(0.2);
    EXPECT_EQ(byTime.gameObject().activeSelf(), !c.closes);

    SystemMessage& byTap = MakeWindow(c.cancel);
    byTap.ShowMessage("Shop available in the castle only");
    engine().Step(1);
    byTap.HideOnClick();
    EXPECT_EQ(byTap.gameObject().activeSelf(), !c.closes);
  }
}

TEST_F(SystemMessageTest, EachShowingStartsItsOwnCloseTimer) {
  SystemMessage& window = MakeWindow("none");
  window.ShowMessage("first");
  engine().Advance(1.6);
  ASSERT_FALSE(window.gameObject().activeSelf());
  window.ShowMessage("second");
  // 1.0 s into the second showing the window must still be up; the 0.6 s after that makes 1.6 s,
  // past the 1.5 s limit counted from the second ShowMessage.
  engine().Advance(1.0);
  EXPECT_TRUE(window.gameObject().activeSelf());
  EXPECT_EQ(window.Msg->text, "second");
  engine().Advance(0.6);
  EXPECT_FALSE(window.gameObject().activeSelf());
}

TEST(SysMsg, TextsAreExactIncludingTheDoubleBlank) {
  EXPECT_STREQ(velmora::SysMsg::FULL_INVENTORY,
               "Inventory  is full. Free up inventory and try again.");
  EXPECT_STREQ(velmora::SysMsg::REQ_DEPEND_ON,
               "If you remove this item then there are not enough characteristics for another "
               "item.");
  EXPECT_STREQ(velmora::SysMsg::NOT_REQ_ITEM,
               "Not enough character stats. Check item requirements.");
  EXPECT_STREQ(velmora::SysMsg::NOT_ENOUGH_CRYSTALS, "Not enough crystals.");
  EXPECT_STREQ(velmora::SysMsg::ARENA_REGISTRATION_SUCCESS, "Wait For Opponents...");
  EXPECT_STREQ(velmora::SysMsg::ARENA_REGISTRATION_FAIL, "You are already registered.");
}

}  // namespace
}  // namespace velmora_test
