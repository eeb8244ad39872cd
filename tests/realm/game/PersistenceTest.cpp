/*
 * Both tests run the realm as a separate process on a temporary directory, change its state over
 * HTTP, kill it, and start a second process on the same directory. What the second process answers
 * must match what the first had confirmed. The directory and the credentials are declared outside
 * the inner block, so they outlive the first process and are used again with the second.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "protocol/Json.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

using realm::testkit::Http;
using realm::testkit::RealmProcess;

// The built velmora-realm, killed without warning, keeps heroes, inventories, explored cells and
// session tokens it had answered for.
TEST(GamePersistence, KilledRealmKeepsHeroesInventoriesAndSessions) {
  realm::testkit::TempDir dir;
  std::string token;
  std::int32_t hoodId = 0;
  {
    // The inner block ends this process object before another one opens the same directory.
    RealmProcess realm(dir.path());
    token = realm.SessionToken("alice", "", "English");
    ASSERT_FALSE(token.empty()) << "the realm refused alice's sign-in";
    const std::string auth = "?token=" + token + "&accountId=alice";

    const auto items = velmora::DecodeList<velmora::Item>(
        Http(realm.gamePort(), "GET", "/invent/getInvent" + auth).body);
    ASSERT_TRUE(items);
    for (const auto& it : *items) {
      // Only the hood is moved. Its id is kept for the search after the restart, and the check for
      // a nonzero id after the loop fails if the kit held no hood.
      if (it->base_item_id != 1301) continue;
      it->inventorycell = 17;
      hoodId = it->id;
      EXPECT_EQ(Http(realm.gamePort(), "POST", "/invent/updatePosition" + auth,
                     velmora::Encode(*it), {"Content-Type: application/json"})
                    .status,
                200);
    }
    ASSERT_NE(hoodId, 0);
    EXPECT_EQ(Http(realm.gamePort(), "POST", "/world/updateTiles" + auth,
                   R"([{"x":-3,"y":-4,"z":0}])", {"Content-Type: application/json"})
                  .status,
              200);
    // SIGKILL cannot be caught, so the realm gets no chance to save on the way out. Only what it
    // had stored by then can survive.
    realm.Stop(SIGKILL);
  }
  RealmProcess again(dir.path());
  // The old token is used again with no new sign-in, so the 200 below shows that the session
  // itself was kept.
  const std::string auth = "?token=" + token + "&accountId=alice";
  const auto inventory = Http(again.gamePort(), "GET", "/invent/getInvent" + auth);
  ASSERT_EQ(inventory.status, 200) << inventory.body;
  const auto items = velmora::DecodeList<velmora::Item>(inventory.body);
  ASSERT_TRUE(items);
  bool found = false;
  // Matched by item id, so another item in cell 17 would not count; found stays false if the hood
  // is gone or sits in another cell.
  for (const auto& it : *items)
    if (it->id == hoodId) found = it->inventorycell == 17;
  EXPECT_TRUE(found);
  const auto fog = Http(again.gamePort(), "GET", "/world/getTilesFog" + auth);
  EXPECT_NE(fog.body.find(R"({"x":-3,"y":-4,"z":0})"), std::string::npos) << fog.body;
}

// Chat lines the realm accepted before it was killed are still in the history it answers after
// a restart: general, the local channel of the language and the private conversation.
TEST(GamePersistence, RestartedRealmStillAnswersTheChatHistory) {
  realm::testkit::TempDir dir;
  std::string alice, bob;
  {
    RealmProcess realm(dir.path());
    // Both accounts sign in before the first line is sent, since alice's private message names bob
    // as its receiver.
    alice = realm.Auth("alice", "alice@velmora.test");
    bob = realm.Auth("bob", "bob@velmora.test");
    const auto say = [&](const std::string& body) {
      const auto sent = Http(realm.gamePort(), "POST", "/chat/sendMessage" + alice, body,
                             {"Content-Type: application/json"});
      EXPECT_EQ(sent.status, 200) << body << ": " << sent.body;
    };
    say(R"({"message":"hello all","chatType":"GENERAL","characterTo":"ALL"})");
    say(R"({"message":"hello English","chatType":"LOCAL","characterTo":"ALL","language":"English"})");
    say(R"({"message":"psst","chatType":"PRIVATE","characterTo":"bob"})");
    realm.Stop(SIGKILL);
  }
  RealmProcess again(dir.path());
  // The history is read as bob, the receiver of the private line, and names English so that the
  // local channel is included.
  const auto answer =
      Http(again.gamePort(), "GET", "/chat/getLastChatMsg" + bob + "&language=English");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const auto history = velmora::DecodeList<velmora::ChatMessage>(answer.body);
  ASSERT_TRUE(history) << answer.body;
  std::vector<std::string> texts;
  for (const auto& m : *history) {
    ASSERT_TRUE(m);
    texts.push_back(m->message.value_or(""));
    EXPECT_EQ(m->characterFrom, "alice");
  }
  // Comparing whole vectors checks order and number as well as text, so a lost, doubled or
  // reordered line fails.
  EXPECT_EQ(texts, (std::vector<std::string>{"hello all", "hello English", "psst"}));
}
