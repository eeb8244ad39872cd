// What the request frame writes to the log: addresses without the token, the answer with the
// operation's prefix or separator, the request bodies some operations log, and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ApiTestKit.h"

namespace {

using namespace velmora;
using velmora_test::PeerAnswer;

// Each test runs an operation through Logged and then examines the lines it returns. The fixture
// object is built anew for every test, so the peer, the engine and the log mark start fresh each
// time.
class ApiLogTest : public ::testing::Test, public velmora_test::ApiFixture {
 protected:
  // The log lines written while the operation ran.
  std::vector<std::string> Logged(engine::Routine routine, int status, std::string answer) {
    // The answer must be in place before the routine starts, because the request goes out while
    // Finish runs frames. The mark is set last, so lines from earlier operations in the same test
    // are left out.
    Answer(status, std::move(answer));
    MarkLog();
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // a vector cannot do. The lines are therefore returned even when the routine has not ended.
    EXPECT_TRUE(Finish(std::move(routine)));
    return LogSinceMark();
  }
  // Compares whole lines, so a prefix or suffix around the text makes it fail. Mentions is the
  // looser search, for text anywhere within a line.
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static bool Mentions(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
};

TEST_F(ApiLogTest, TheAddressIsLoggedWithoutTheToken) {
  const auto lines = Logged(api->GetAllItem({}, 4), 200, "[]");
  // The token is removed together with its key, so accountId follows the question mark directly
  // and the other parameters keep their order.
  EXPECT_TRUE(Has(lines, "GET " + Configuration::serverURL + "/vendor/getItems?accountId=" +
                             velmora_test::kAccountId + "&vendorId=4"));
  EXPECT_FALSE(Mentions(lines, "token="));
  EXPECT_FALSE(Mentions(lines, "***"));  // nothing had to be redacted
}

TEST_F(ApiLogTest, EachOperationLogsItsAnswerInItsOwnForm) {
  const std::string separator(62, '-');
  auto lines = Logged(api->UpdateInventory("{}"), 200, "[]");
  EXPECT_TRUE(Has(lines, "Get From Server:[]"));

  lines = Logged(api->DeleteEmail({}, 3), 200, "deleted");
  EXPECT_TRUE(Has(lines, "Get From Server:deleted"));

  lines = Logged(api->GetFriends({}), 200, R"({"code":"SUCCESS"})");
  EXPECT_TRUE(Has(lines, R"(GetFriends : {"code":"SUCCESS"})"));

  lines = Logged(api->GetAllEmaill({}), 200, "[]");
  // Finds the first line that is exactly the answer. The two assertions below must come before the
  // step back by one, which needs a line in front of it.
  const auto answer = std::find(lines.begin(), lines.end(), "[]");
  ASSERT_NE(answer, lines.end());
  ASSERT_NE(answer, lines.begin());
  EXPECT_EQ(*(answer - 1), separator);

  lines = Logged(api->isInventoryFull({}), 200, "false");
  EXPECT_TRUE(Has(lines, "false"));

  // This answer must not be logged at all, so the search is for the text anywhere in a line rather
  // than for a whole line.
  lines = Logged(api->SendFeedback("my feedback"), 200, "thanks-for-it");
  EXPECT_FALSE(Mentions(lines, "thanks-for-it"));

  // The log gets a count in place of the answer: two elements in the array give "2 messages".
  lines = Logged(api->GetLastChatMsg({}), 200, "[{},{}]");
  EXPECT_TRUE(Has(lines, "GetLastChatMsg: 2 messages"));
}

TEST_F(ApiLogTest, TheAnswerFormOfEveryPrefixedOrSeparatedOperation) {
  // GetFromServer puts the prefix and the answer on one line, Separator writes a line of 62 dashes
  // directly before the answer, and Alone writes the answer with neither.
  enum class Form { GetFromServer, Separator, Alone };
  const struct {
    const char* name;
    // The operation is started through a function because the routine must be created in the loop,
    // after the fixture's APIManager exists and once per row.
    std::function<engine::Routine(APIManager&)> start;
    const char* answer;
    Form form;
  } cases[] = {
      {"DeleteInventoryItem", [](APIManager& a) { return a.DeleteInventoryItem("{}"); }, "[]",
       Form::GetFromServer},
      {"UpdateAvatar", [](APIManager& a) { return a.UpdateAvatar({}, 1); }, "true",
       Form::GetFromServer},
      {"BuyAvatar", [](APIManager& a) { return a.BuyAvatar({}, 1); }, "false", Form::GetFromServer},
      {"GetAllItem", [](APIManager& a) { return a.GetAllItem({}, 1); }, "[]", Form::Separator},
      {"GetWorldTiles", [](APIManager& a) { return a.GetWorldTiles({}); }, "[{}]", Form::Separator},
      {"GetLocatonDrop", [](APIManager& a) { return a.GetLocatonDrop({}, 1); }, "{}",
       Form::Separator},
      {"GetArenaTop", [](APIManager& a) { return a.GetArenaTop({}, ArenaLeague::GOLD); }, "[]",
       Form::Separator},
      {"GetBranchSkills", [](APIManager& a) { return a.GetBranchSkills({}, 1); }, "{}",
       Form::Separator},
      {"GetEvent", [](APIManager& a) { return a.GetEvent({}, GameEventKind::DAILY); }, "[]",
       Form::Separator},
      {"GetEventByType", [](APIManager& a) { return a.GetEventByType({}, GameEventType::QUEST); },
       "[]", Form::Separator},
      {"GetInventory", [](APIManager& a) { return a.GetInventory(); }, "[]", Form::Alone},
      {"GetTile", [](APIManager& a) { return a.GetTile({}, 1); }, "{}", Form::Alone},
  };
  const std::string separator(62, '-');
  for (const auto& c : cases) {
    const auto lines = Logged(c.start(*api), 200, c.answer);
    const std::string prefixed = std::string("Get From Server:") + c.answer;
    // Comparing two booleans checks both directions: a missing prefix fails for GetFromServer, and
    // an unexpected one fails for the other two forms.
    EXPECT_EQ(Has(lines, prefixed), c.form == Form::GetFromServer) << c.name;
    const auto answer = std::find(lines.begin(), lines.end(), c.answer);
    // With the prefix on the same line, no line equals the bare answer, so these rows must leave
    // before the assertion that looks for one.
    if (c.form == Form::GetFromServer) continue;
    ASSERT_NE(answer, lines.end()) << c.name;
    // The check against begin() comes first, so the line before the answer is read only when there
    // is one. An answer on the very first line counts as having no separator.
    const bool afterSeparator = answer != lines.begin() && *(answer - 1) == separator;
    EXPECT_EQ(afterSeparator, c.form == Form::Separator) << c.name;
  }
}

TEST_F(ApiLogTest, ReadyOperationsLogTheirLineAndTheAnswerAfterTheCallback) {
  Battle battle;
  battle.id = "battle-42";
  std::vector<std::string> atCallback;
  // Logged sets the mark before it starts the routine, so LogSinceMark inside the callback
  // captures just what this operation had written by then. Comparing that snapshot with the full
  // list shows which lines came later.
  auto lines =
      Logged(api->ReadyToBattle(battle, [&](bool) { atCallback = LogSinceMark(); }), 200, "true");
  const std::string ready =
      "---------------------------Battle Ready-----------------------------------";
  EXPECT_TRUE(Mentions(lines, "\"battle-42\""));  // the body
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "true");
  EXPECT_EQ(*(lines.end() - 2), ready);
  // The ready line is missing from the snapshot but present in the final list, which places it
  // after the callback.
  EXPECT_FALSE(Has(atCallback, ready));

  lines = Logged(api->ReadyAllAnimation("battle-42", {}), 200, "false");
  // Two lines are needed before end() - 2 may be read.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "false");
  EXPECT_EQ(*(lines.end() - 2),
            "---------------------------Battle Ready Animation-----------------------------------");
}

TEST_F(ApiLogTest, FailuresNameTheOperationAndWhatWentWrong) {
  auto lines = Logged(api->UpdateInventory(R"({"id":99})"), 500, "server trouble");
  // A failed request must leave enough to trace it: the operation with its status, the address,
  // the server's answer and the body that was sent. The token stays out of the address here as
  // well.
  EXPECT_TRUE(Mentions(lines, "UpdateInventory failed: HTTP error 500"));
  EXPECT_TRUE(Mentions(lines, "/invent/updatePosition?accountId="));
  EXPECT_TRUE(Mentions(lines, "server trouble"));
  EXPECT_TRUE(Mentions(lines, R"({"id":99})"));
  EXPECT_FALSE(Mentions(lines, "token="));

  // The status is 200, but "lots" cannot be read as the expected value. This is reported as an
  // unreadable answer, apart from the HTTP error above.
  lines = Logged(api->GetRenewHPandMPCost({}), 200, "lots");
  EXPECT_TRUE(Mentions(lines, "GetRenewHPandMPCost: the server's answer could not be read"));

  // Port 1 on loopback is not expected to have a listener, so the request fails without any HTTP
  // status, and the answer given to Logged is not used. The next ApiFixture points serverURL at
  // its own peer again.
  Configuration::serverURL = "http://127.0.0.1:1";
  lines = Logged(api->GetInventory(), 200, "[]");
  EXPECT_TRUE(Mentions(lines, "GetInventory failed:"));
}

TEST_F(ApiLogTest, TheTokenNeverReachesTheLogEvenWhenTheServerEchoesIt) {
  // The peer puts the raw token inside the JSON answer, so leaving the token out of the logged
  // address is not enough: the logged answer must be free of it too.
  const auto lines =
      Logged(api->FindPlayer({}, "x"), 200, R"({"name":")" + velmora_test::kToken + R"("})");
  EXPECT_FALSE(Mentions(lines, velmora_test::kToken));
}

}  // namespace
