/*
 * Exercises the realm's socket sessions from the client's side: signing in, pings, pushed changes,
 * notices and the codes a session is closed with. Each test starts its own realm and talks to it
 * through WsClient, using HTTP requests where a change has to come from outside the socket. Frames
 * are read in the order they arrive, so a test must take the answer to AUTH or PING before it can
 * read a later push. Parse turns a frame into its command, code and hero, and records a test
 * failure when there is no usable frame.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "SocketOptions.h"
#include "protocol/Json.h"
#include "realm/testkit/RealmHarness.h"

using realm::game::test::RealmHarness;
using realm::game::test::Reply;
using realm::game::test::WsClient;

namespace {

struct Message {
  std::string command, code;
  velmora::Ptr<velmora::VelmoraCharacter> character;
};

// On a failure the returned Message is empty, so the caller's comparison of command or code fails
// too instead of crashing.
Message Parse(const std::optional<std::string>& text) {
  Message m;
  if (!text) {
    ADD_FAILURE() << "no message arrived";
    return m;
  }
  rapidjson::Document d;
  d.Parse(text->c_str());
  if (!d.IsObject()) {
    ADD_FAILURE() << "not a JSON object: " << *text;
    return m;
  }
  // A frame that gets this far must hold both members as strings, because rapidjson asserts on an
  // absent member or another type.
  m.command = d["command"].GetString();
  m.code = d["code"].GetString();
  EXPECT_FALSE(d.HasMember("token")) << "nulls are left out of server messages";
  // The key with its quotes and colon is 12 characters long, and the value runs to the last brace,
  // so the character must be the envelope's last member. In {"character":{}} the key is at 1 and
  // the size is 16: the value starts at 13 and has 16 - 1 - 13 = 2 characters.
  const auto at = text->find("\"character\":");
  if (at != std::string::npos) {
    // The character is the rest of the envelope without its closing brace.
    m.character =
        velmora::Decode<velmora::VelmoraCharacter>(text->substr(at + 12, text->size() - at - 13));
  }
  return m;
}

// A raw string ends at the first parenthesis followed by a quote, so the first piece ends with the
// opening quote of the id's value. Token and account are pasted in unescaped.
std::string AuthText(const std::string& token, const std::string& account) {
  return R"({"command":"AUTH","code":"SUCCESS","stat":"STRENGTH","id":")" + account +
         R"(","token":")" + token + "\"}";
}

constexpr const char* kPing =
    R"({"command":"PING","code":"SUCCESS","stat":"STRENGTH","id":null,"token":null})";

}  // namespace

TEST(Realtime, AuthIsAnsweredWithTheHeroAndPingWithPing) {
  RealmHarness realm;
  const std::string token = realm.SignIn("alice");
  WsClient ws(realm.port());
  ws.Send(kPing);  // pings are answered before the session is signed in, too
  const Message pong = Parse(ws.Read());
  EXPECT_EQ(pong.command, "PING");
  ws.Send(AuthText(token, "alice"));
  const Message auth = Parse(ws.Read());
  EXPECT_EQ(auth.command, "AUTH");
  EXPECT_EQ(auth.code, "SUCCESS");
  ASSERT_TRUE(auth.character);
  EXPECT_EQ(auth.character->accountId, "alice");
  EXPECT_EQ(auth.character->lvl, 1);
  EXPECT_FALSE(auth.character->name);  // chosen after the first sign-in
  ASSERT_TRUE(auth.character->equipmentCharacter);
  EXPECT_TRUE(auth.character->equipmentCharacter->right_hand_item);
  ASSERT_TRUE(auth.character->level);
  EXPECT_GT(auth.character->level->nexlevelexp, 0);
}

TEST(Realtime, AuthWithAnotherAccountsTokenIsRefusedAndClosed) {
  RealmHarness realm;
  const std::string token = realm.SignIn("alice");
  // Bob has signed in as well, so the first case below fails on the mismatch of token and account,
  // not on an unknown account.
  realm.SignIn("bob");
  // A second exchange for the same account replaces the token a running client still holds.
  const std::string replaced = realm.SignIn("carol");
  realm.SignIn("carol");
  for (const auto& [tok, account] : {std::pair<std::string, std::string>{token, "bob"},
                                     {"", "alice"},
                                     {token + "0", "alice"},
                                     {replaced, "carol"}}) {
    WsClient ws(realm.port());
    ws.Send(AuthText(tok, account));
    // No frame at all before the close: an AUTH reply without a character would wipe the one
    // the client holds.
    const auto frame = ws.Read();
    EXPECT_FALSE(frame) << frame.value_or("");
    // 1008 is WebSocket's policy violation code, unlike the normal 1000 that a replaced session
    // gets.
    EXPECT_EQ(ws.closeCode(), 1008);
  }
}

TEST(Realtime, ANewSessionOfTheAccountReplacesTheOldOne) {
  RealmHarness realm;
  const std::string token = realm.SignIn("alice");
  WsClient first(realm.port());
  first.Send(AuthText(token, "alice"));
  EXPECT_EQ(Parse(first.Read()).code, "SUCCESS");
  WsClient second(realm.port());
  second.Send(AuthText(token, "alice"));
  EXPECT_EQ(Parse(second.Read()).code, "SUCCESS");
  EXPECT_FALSE(first.Read());
  EXPECT_EQ(first.closeCode(), 1000);  // normal: the old client does not reconnect
  // Closing the first session must leave the second one open, though both signed in with the same
  // token.
  second.Send(kPing);
  EXPECT_EQ(Parse(second.Read()).command, "PING");
}

TEST(Realtime, EquippingPushesTheChangedHero) {
  RealmHarness realm;
  const std::string token = realm.SignIn("alice");
  WsClient ws(realm.port());
  ws.Send(AuthText(token, "alice"));
  // The AUTH answer has to be taken off the socket here, or the read after the change would return
  // it instead of the push.
  ASSERT_EQ(Parse(ws.Read()).code, "SUCCESS");

  const auto items = velmora::DecodeList<velmora::Item>(
      realm.Get("/invent/getInvent" + RealmHarness::Auth(token, "alice")).body);
  ASSERT_TRUE(items);
  velmora::Ptr<velmora::Item> hood;
  for (const auto& it : *items)
    if (it->base_item_id == 1301) hood = it;
  ASSERT_TRUE(hood);
  // The client's way to equip: the whole item is sent back, marked as equipped and with -1 for its
  // cell.
  hood->equipped = true;
  hood->inventorycell = -1;
  const Reply r = realm.Post("/invent/updatePosition" + RealmHarness::Auth(token, "alice"),
                             velmora::Encode(*hood));
  ASSERT_EQ(r.status, 200) << r.body;
  const Message push = Parse(ws.Read());
  EXPECT_EQ(push.command, "UPDATE");
  EXPECT_EQ(push.code, "SUCCESS");
  ASSERT_TRUE(push.character && push.character->equipmentCharacter);
  ASSERT_TRUE(push.character->equipmentCharacter->head_item);
  EXPECT_EQ(push.character->equipmentCharacter->head_item->base_item_id, 1301);
}

TEST(Realtime, RestartNoticeReachesEveryOpenSession) {
  RealmHarness realm;
  const std::string token = realm.SignIn("alice");
  WsClient signedIn(realm.port());
  signedIn.Send(AuthText(token, "alice"));
  ASSERT_EQ(Parse(signedIn.Read()).code, "SUCCESS");
  WsClient anonymous(realm.port());
  // The answered ping shows that the realm has this session open before the notice goes out;
  // otherwise the count of 2 below could depend on timing.
  anonymous.Send(kPing);
  ASSERT_EQ(Parse(anonymous.Read()).command, "PING");

  EXPECT_EQ(realm.Post("/realm-admin/restart-notice", "").status, 401);
  const Reply r = realm.Post("/realm-admin/restart-notice", "", RealmHarness::kAdminKey);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, R"({"notified":2})");
  for (WsClient* ws : {&signedIn, &anonymous}) {
    const Message m = Parse(ws->Read());
    EXPECT_EQ(m.command, "UPDATE");
    EXPECT_EQ(m.code, "UPDATE_DISCONNECTED");
  }
}

TEST(Realtime, FramesThatAreNoMessagesAreIgnored) {
  RealmHarness realm;
  WsClient ws(realm.port());
  // In turn: no JSON, JSON that is no object, an unknown command, and a command that is no string.
  // If one of them were answered or closed the session, the read after the ping would show it.
  for (const char* junk : {"hello", "[]", R"({"command":"SHOUT"})", R"({"command":17})"})
    ws.Send(junk);
  ws.Send(kPing);
  EXPECT_EQ(Parse(ws.Read()).command, "PING");
}

// The realm's end of a socket session sends each frame at once, without waiting for the
// acknowledgement of the last one (Nagle).
TEST(Realtime, TheRealmsSocketSendsWithoutNagleDelay) {
  RealmHarness realm;
  WsClient ws(realm.port());
  ws.Send(kPing);
  // The answer proves that the realm has accepted the connection before its sockets are inspected.
  ASSERT_TRUE(ws.Read());
  const std::uint16_t port = realm.port();
  // Both ends live in this process. The realm's end has the server's port as its local port, while
  // the client's end has it as the remote one, so the filter picks the accepted side.
  const std::vector<bool> accepted = velmora_test::NoDelayOfSockets(
      [port](std::uint16_t local, std::uint16_t) { return local == port; });
  EXPECT_EQ(accepted, std::vector<bool>{true});
}
