// Chat, friends, party and mail through the game module's routes and real sockets: who receives
// each pushed message, the friendship and party flows with their pushes, the admin's chat ban
// and letters, and hostile input answered with a 4xx that changes nothing.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "protocol/Json.h"
#include "realm/game/GameModule.h"
#include "realm/testkit/RealmHarness.h"

using realm::game::test::RealmHarness;
using realm::game::test::Reply;
using realm::game::test::WsClient;

namespace {

// Sent by Player::Quiet, which depends on the answer carrying the PING command as well.
constexpr const char* kPing =
    R"({"command":"PING","code":"SUCCESS","stat":"STRENGTH","id":null,"token":null})";

// One signed-in account with its own socket. The socket sits behind a pointer so that a test can
// close it by resetting it, as the friends test does; this also makes a Player movable but not
// copyable, so helpers take it by reference.
struct Player {
  std::string account, token;
  std::unique_ptr<WsClient> ws;

  // The start of a route's query, carrying the token and account; further parameters are appended
  // with "&".
  std::string Q() const { return RealmHarness::Auth(token, account); }
  // Takes exactly one message off the socket, or gives null when the read brings nothing. Pushes
  // queue up in order, so a test has to take each one it caused before it can look at a later one.
  velmora::Ptr<velmora::VelmoraMessage> Next() const {
    const auto text = ws->Read();
    if (!text) return nullptr;
    return velmora::Decode<velmora::VelmoraMessage>(*text);
  }
  // True when nothing else is waiting: the next message is the answer to a ping.
  bool Quiet() const {
    // Messages on a socket arrive in order, so anything pushed before the ping is read ahead of
    // its answer. Call this once the expected pushes have been taken. On a false result the stray
    // message is gone and the ping's answer still waits to be read.
    ws->Send(kPing);
    const auto m = Next();
    return m && m->command == velmora::Command::PING;
  }
};

// Each test gets its own realm and brings players into it with Join. HTTP replies tell what the
// realm answered and the sockets what it pushed; most tests check both. Players are locals of the
// test, so their sockets close before the realm goes down.
class SocialOperations : public testing::Test {
 protected:
  // Signs the account in, opens its socket and authenticates it. Name and language are spliced
  // into the SQL, so they must not contain quotes.
  Player Join(const std::string& account, const std::string& name, const std::string& language) {
    Player p{account, realm.SignIn(account), std::make_unique<WsClient>(realm.port())};
    // Needs the hero that SignIn leaves behind, as an UPDATE without a matching row changes
    // nothing. It comes before AUTH, so the socket is authenticated with the name and language
    // already in place.
    realm.Sql("UPDATE game_heroes SET name = '" + name + "', language = '" + language +
                  "' WHERE account_id = ?",
              account);
    p.ws->Send(R"({"command":"AUTH","code":"SUCCESS","stat":"STRENGTH","id":")" + account +
               R"(","token":")" + p.token + "\"}");
    // Taking the AUTH answer here lets a test start with its own first push as the next message.
    const auto auth = p.Next();
    EXPECT_TRUE(auth && auth->command == velmora::Command::AUTH);
    return p;
  }
  // Posts over HTTP; the lines themselves arrive on the sockets, the sender's included. After a
  // message that was accepted, the sender's socket must therefore be read as well before checking
  // that it is quiet.
  Reply Say(const Player& p, velmora::ChatType type, const std::string& text,
            const std::string& to = "ALL") {
    velmora::ChatMessage m;
    m.message = text;
    m.chatType = type;
    m.characterTo = to;
    m.characterFrom = "someone-else";  // the realm names the sender itself
    m.characterName = "Mallory";
    return realm.Post("/chat/sendMessage" + p.Q(), velmora::Encode(m));
  }
  // The chat line a player received next, or nothing.
  static velmora::Ptr<velmora::ChatMessage> Line(const Player& p) {
    // A message of another kind also gives null, and it has been consumed by then.
    const auto m = p.Next();
    if (!m || m->code != velmora::Code::CHAT_MSG) return nullptr;
    return m->chatMessage;
  }
  // Runs the whole invitation and takes every push it causes, so both sockets are empty again
  // afterwards: the invitation for the member, an update for the leader, then one for each when it
  // is accepted. An ASSERT in here ends this helper only, not the test that called it.
  void FormParty(Player& leader, Player& member) {
    ASSERT_EQ(
        realm.Post("/clan/addToParty" + leader.Q() + "&inviteAccountId=" + member.account, Start())
            .status,
        200);
    const auto invite = member.Next();
    ASSERT_TRUE(invite && invite->invite);
    ASSERT_EQ(leader.Next()->code, velmora::Code::PARTY_UPDATE);
    ASSERT_EQ(realm.Post("/clan/acceptPartyInvite" + member.Q() + "&accept=true", Start()).status,
              200);
    ASSERT_EQ(leader.Next()->code, velmora::Code::PARTY_UPDATE);
    ASSERT_EQ(member.Next()->code, velmora::Code::PARTY_UPDATE);
  }
  // A position as the party routes expect it, at the map's starting point and optionally moved
  // along x.
  std::string Start(int dx = 0) {
    int x = 0, y = 0;
    // The module is read on its own loop, not from the test's thread. The locals are captured by
    // reference and used right after, so this counts on OnLoop returning only once the function
    // has run.
    realm.OnLoop([&](realm::game::GameModule& m) {
      x = m.content().map.startX;
      y = m.content().map.startY;
    });
    return "{\"x\":" + std::to_string(x + dx) + ",\"y\":" + std::to_string(y) + "}";
  }

  RealmHarness realm;
};

// Alice and bob share a language and a party, carol has neither in common with them, so each
// channel has someone to reach and someone to leave out. The general line crosses languages and
// comes to all three.
TEST_F(SocialOperations, EachChannelReachesTheRightSockets) {
  Player alice = Join("alice", "Alice", "English");
  Player bob = Join("bob", "Bob", "English");
  Player carol = Join("carol", "Carol", "Russian");
  FormParty(alice, bob);

  ASSERT_EQ(Say(alice, velmora::ChatType::GENERAL, "hello all").status, 200);
  for (const Player* p : {&alice, &bob, &carol}) {
    const auto line = Line(*p);
    ASSERT_TRUE(line) << p->account;
    EXPECT_EQ(line->message, "hello all");
    // Say filled in "someone-else" and "Mallory", so these two checks show that the sender's
    // fields from the client are replaced.
    EXPECT_EQ(line->characterFrom, "alice") << "the sender is the signed-in account";
    EXPECT_EQ(line->characterName, "Alice");
    EXPECT_GT(line->createDate.time_since_epoch().count(), 0);
  }
  struct Case {
    const char* name;
    const Player& from;
    velmora::ChatType type;
    std::string to;
    std::vector<const Player*> receivers, others;
  };
  // The local line goes out from carol, the one Russian speaker, and comes back to her alone. Each
  // row's name doubles as the message text, which is what the history check at the end looks for.
  const Case cases[] = {
      {"local", carol, velmora::ChatType::LOCAL, "ALL", {&carol}, {&alice, &bob}},
      {"private", alice, velmora::ChatType::PRIVATE, "bob", {&alice, &bob}, {&carol}},
      {"party", bob, velmora::ChatType::PARTY, "PARTY", {&alice, &bob}, {&carol}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Say(c.from, c.type, c.name, c.to).status, 200);
    for (const Player* p : c.receivers) {
      const auto line = Line(*p);
      ASSERT_TRUE(line) << p->account;
      EXPECT_EQ(line->message, c.name);
      EXPECT_EQ(line->chatType, c.type);
    }
    // Receivers have read their line by now; the others must have nothing waiting. This also
    // leaves the sockets empty for the next row.
    for (const Player* p : c.others) EXPECT_TRUE(p->Quiet()) << p->account;
  }
  // Markup is carried as typed.
  ASSERT_EQ(Say(alice, velmora::ChatType::PRIVATE, "<color=red>x</color>", "carol").status, 200);
  EXPECT_EQ(Line(carol)->message, "<color=red>x</color>");

  // The history: bob (English, in the party) sees general, the party and his private.
  const auto history = velmora::DecodeList<velmora::ChatMessage>(
      realm.Get("/chat/getLastChatMsg" + bob.Q() + "&language=English").body);
  ASSERT_TRUE(history);
  std::vector<std::string> texts;
  for (const auto& m : *history) texts.push_back(m->message.value_or(""));
  // Oldest first. Missing are carol's local line and the private one to her, since bob was neither
  // sender nor receiver and speaks another language.
  EXPECT_EQ(texts, (std::vector<std::string>{"hello all", "private", "party"}));
}

TEST_F(SocialOperations, ABannedHeroIsRefusedUntilTheAdminLiftsTheBan) {
  Player alice = Join("alice", "Alice", "English");
  // Without the admin key the same body is a 401 and bans nobody.
  EXPECT_EQ(realm.Post("/realm-admin/chat-ban", R"({"accountId":"alice","ban":true})").status, 401);
  ASSERT_EQ(realm
                .Post("/realm-admin/chat-ban", R"({"accountId":"alice","ban":true})",
                      RealmHarness::kAdminKey)
                .status,
            200);
  // Has to be taken here: left on the socket, it would make the quiet check below fail.
  const auto pushed = alice.Next();  // the hero with its ban
  ASSERT_TRUE(pushed && pushed->character);
  EXPECT_TRUE(pushed->character->chatBan);
  const Reply refused = Say(alice, velmora::ChatType::GENERAL, "hi");
  EXPECT_EQ(refused.status, 403);
  EXPECT_NE(refused.body.find("banned"), std::string::npos) << refused.body;
  // The sender normally gets her own line back, so silence on her socket shows the refused message
  // was not sent out.
  EXPECT_TRUE(alice.Quiet());
  ASSERT_EQ(realm
                .Post("/realm-admin/chat-ban", R"({"accountId":"alice","ban":false})",
                      RealmHarness::kAdminKey)
                .status,
            200);
  // Lifting the ban pushes the hero again; taken off so that it does not stand before the chat
  // line.
  alice.Next();
  EXPECT_EQ(Say(alice, velmora::ChatType::GENERAL, "hi").status, 200);
  // An unknown account, a missing `ban` field and a body that is not JSON. Dividing by 100 accepts
  // any 4xx.
  for (const char* bad : {R"({"accountId":"nobody","ban":true})", R"({"accountId":"alice"})", "x"})
    EXPECT_EQ(realm.Post("/realm-admin/chat-ban", bad, RealmHarness::kAdminKey).status / 100, 4)
        << bad;
}

TEST_F(SocialOperations, FriendsFindEachOtherAndSeeTheirOnlineState) {
  Player alice = Join("alice", "Alice", "English");
  Player bob = Join("bob", "Bob", "English");
  // The search ignores case: "bOB" finds the hero named "Bob". A name nobody has is answered with
  // an empty body rather than an error.
  const auto found = velmora::Decode<velmora::VelmoraCharacter>(
      realm.Get("/chat/findPlayer" + alice.Q() + "&name=bOB").body);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->accountId, "bob");
  EXPECT_EQ(realm.Get("/chat/findPlayer" + alice.Q() + "&name=Nobody").body, "");
  // The body is the bare account id, not JSON.
  ASSERT_EQ(realm.Post("/chat/addFriend" + alice.Q(), "bob").body, "true");
  auto list =
      velmora::Decode<velmora::GetFriendResponse>(realm.Get("/chat/getFriends" + bob.Q()).body);
  ASSERT_TRUE(list && list->friends && list->friends->size() == 1);
  EXPECT_TRUE((*list->friends)[0]->waitForMyApproval);
  EXPECT_FALSE((*list->friends)[0]->accepted);
  // The body names whose request is being approved. Bob has none from himself, hence the 409, and
  // alice's request must still be open after it for the next line to pass.
  ASSERT_EQ(realm.Post("/chat/approveFriend" + bob.Q() + "&accept=true", "bob").status, 409);
  ASSERT_EQ(realm.Post("/chat/approveFriend" + bob.Q() + "&accept=true", "alice").body, "true");
  // After the approval both sides see the same: one accepted friend, who is online because the
  // socket is open.
  for (const Player* p : {&alice, &bob}) {
    list = velmora::Decode<velmora::GetFriendResponse>(realm.Get("/chat/getFriends" + p->Q()).body);
    ASSERT_TRUE(list && list->friends && list->characters);
    ASSERT_EQ(list->friends->size(), 1u);
    EXPECT_TRUE((*list->friends)[0]->accepted);
    ASSERT_EQ(list->characters->size(), 1u);
    EXPECT_TRUE((*list->characters)[0]->online);
  }
  bob.ws.reset();  // bob closes the game
  // The realm notices the closed socket in its own time, so the list is asked for again until bob
  // shows as offline. The bound of 200 requests lets the test fail instead of hanging.
  for (int i = 0; i < 200; ++i) {
    list =
        velmora::Decode<velmora::GetFriendResponse>(realm.Get("/chat/getFriends" + alice.Q()).body);
    if (list && list->characters && !(*list->characters)[0]->online) break;
  }
  ASSERT_TRUE(list && list->characters);
  EXPECT_FALSE((*list->characters)[0]->online);
}

// One party from invitation to dissolution. The sockets carry through all stages, so every push
// has to be taken by each player it reaches, or a later stage would read an old message.
TEST_F(SocialOperations, PartyPushesEveryChangeAndInvitationsExpire) {
  Player alice = Join("alice", "Alice", "English");
  Player bob = Join("bob", "Bob", "English");
  Player carol = Join("carol", "Carol", "English");
  const Reply invited =
      realm.Post("/clan/addToParty" + alice.Q() + "&inviteAccountId=bob", Start());
  ASSERT_EQ(invited.status, 200) << invited.body;
  const auto party = velmora::Decode<velmora::Party>(invited.body);
  ASSERT_TRUE(party && party->partyId);
  EXPECT_EQ(party->leaderId, "alice");
  const auto invite = bob.Next();
  ASSERT_TRUE(invite && invite->command == velmora::Command::PARTY_INVITE && invite->invite);
  EXPECT_EQ(invite->invite->inviterName, "Alice");
  EXPECT_FALSE(invite->invite->deleted);
  // The inviter gets an update as soon as the invitation is out, before bob has answered.
  ASSERT_EQ(alice.Next()->code, velmora::Code::PARTY_UPDATE);
  ASSERT_EQ(realm.Post("/clan/acceptPartyInvite" + bob.Q() + "&accept=true", Start()).status, 200);
  for (const Player* p : {&alice, &bob}) {
    const auto update = p->Next();
    ASSERT_TRUE(update && update->party && update->party->partyMembers);
    // Find gives a pointer to the entry, which may itself be empty, so both are checked before the
    // member is used.
    const auto* member = update->party->partyMembers->Find("bob");
    ASSERT_TRUE(member && *member);
    EXPECT_TRUE((*member)->accepted);
    // The position comes from the body bob sent along with his acceptance.
    EXPECT_TRUE((*member)->position);
  }
  // Someone already in a party cannot be invited: a party without an id.
  const Reply again = realm.Post("/clan/addToParty" + carol.Q() + "&inviteAccountId=bob", Start());
  ASSERT_EQ(again.status, 200);
  // Refused invitations of this sort are a 200 with an empty party, so a client has to look at
  // `partyId` and not at the status. Nothing is pushed to bob: his next message below is the
  // position update.
  EXPECT_FALSE(velmora::Decode<velmora::Party>(again.body)->partyId);
  // A position report reaches the companions.
  ASSERT_EQ(realm.Post("/clan/updatePosition" + bob.Q(), Start(1)).status, 200);
  EXPECT_EQ(alice.Next()->code, velmora::Code::PARTY_UPDATE);
  // The one who reports a position gets the update too, not just his companions.
  EXPECT_EQ(bob.Next()->code, velmora::Code::PARTY_UPDATE);
  EXPECT_TRUE(carol.Quiet());

  // Carol's invitation expires on the realm's clock: withdrawn at the next party call.
  ASSERT_EQ(realm.Post("/clan/addToParty" + alice.Q() + "&inviteAccountId=carol", Start()).status,
            200);
  ASSERT_TRUE(carol.Next()->invite);
  // The new invitation updates both members; these pushes are taken so that the later ones line
  // up.
  alice.Next();
  bob.Next();
  // Moves the realm's clock instead of waiting; 61 seconds are enough for the invitation to lapse.
  realm.clock().Set(realm.clock().now() + std::chrono::seconds(61));
  // This one call does two things: it is refused because the invitation is over, and it makes the
  // realm withdraw that invitation, which is the push read next.
  EXPECT_EQ(realm.Post("/clan/acceptPartyInvite" + carol.Q() + "&accept=true", Start()).status,
            409);
  const auto withdrawn = carol.Next();
  ASSERT_TRUE(withdrawn && withdrawn->invite);
  EXPECT_TRUE(withdrawn->invite->deleted);

  // The leader removes bob: the party is dissolved and both lose it.
  alice.Next();
  bob.Next();
  // A party of two cannot go on with one member, so removing bob also ends it for alice, and bob's
  // attempt to leave afterwards finds no party.
  ASSERT_EQ(realm.Post("/clan/removeFromParty" + alice.Q() + "&removeAccountId=bob", "\"\"").body,
            "true");
  for (const Player* p : {&alice, &bob}) {
    const auto gone = p->Next();
    ASSERT_TRUE(gone && gone->invite) << p->account;
    EXPECT_TRUE(gone->invite->deleted);
  }
  EXPECT_EQ(realm.Post("/clan/leaveParty" + bob.Q(), "\"\"").status, 409);
}

TEST_F(SocialOperations, AdminMailIsTakenOnceAndDeleted) {
  Player alice = Join("alice", "Alice", "English");
  ASSERT_EQ(realm
                .Post("/realm-admin/mail",
                      R"({"accountId":"alice","title":"Gift","message":"A blade",)"
                      R"("rewards":[{"type":"ITEM","item":1001},{"type":"GOLD","count":7}]})",
                      RealmHarness::kAdminKey)
                .status,
            200);
  // The list holds the newest letter first, so the gift stands before the welcome letter that the
  // account already had; that is also why the unread count starts at 2.
  const auto letters =
      velmora::DecodeList<velmora::GameEmail>(realm.Get("/email/getEmail" + alice.Q()).body);
  ASSERT_TRUE(letters && !letters->empty());
  const auto& gift = (*letters)[0];
  EXPECT_EQ(gift->title, "Gift");
  ASSERT_TRUE(gift->emailRewards && gift->emailRewards->size() == 2);
  ASSERT_TRUE((*gift->emailRewards)[0]->item);
  const std::string id = std::to_string(gift->id);
  EXPECT_EQ(realm.Get("/email/getUnreadEmailCount" + alice.Q()).body, "2");
  ASSERT_EQ(realm.Post("/email/readEmail" + alice.Q() + "&emailId=" + id, "").status, 200);
  EXPECT_EQ(realm.Get("/email/getUnreadEmailCount" + alice.Q()).body, "1");
  // Counts the items through the player's own route, so the test sees what the client would.
  const auto bag = [&] {
    return velmora::DecodeList<velmora::Item>(realm.Get("/invent/getInvent" + alice.Q()).body)
        ->size();
  };
  const auto before = bag();
  EXPECT_EQ(
      realm.Post("/email/getItemEmail" + alice.Q() + "&getFromEmail=ITEM&emailId=" + id, "").body,
      "true");
  // Taking the same reward again is answered with false, not an error, and the bag grows by one
  // item in total.
  EXPECT_EQ(
      realm.Post("/email/getItemEmail" + alice.Q() + "&getFromEmail=ITEM&emailId=" + id, "").body,
      "false");
  EXPECT_EQ(bag(), before + 1);
  // The gold was never taken; a letter with something left in it can still be deleted.
  ASSERT_EQ(realm.Post("/email/deleteEmail" + alice.Q() + "&emailId=" + id, "").status, 200);
  EXPECT_EQ(velmora::DecodeList<velmora::GameEmail>(realm.Get("/email/getEmail" + alice.Q()).body)
                ->size(),
            letters->size() - 1);
}

// Runs every bad request against the same two players and only then checks that nothing changed,
// so a single one that had an effect would show at the end.
TEST_F(SocialOperations, HostileInputIsRefusedWithAReasonAndChangesNothing) {
  Player alice = Join("alice", "Alice", "English");
  Player bob = Join("bob", "Bob", "English");
  // This account exists but has no socket, so inviting it is a 409, unlike the unknown "zed",
  // which is a 404.
  realm.SignIn("offline");
  // A real letter id, so the 404s for alice below are about whose letter it is, not about a
  // made-up number.
  const std::string welcome = std::to_string(
      (*velmora::DecodeList<velmora::GameEmail>(realm.Get("/email/getEmail" + bob.Q()).body))[0]
          ->id);
  const std::string longText(201, 'a');
  struct Case {
    const char* name;
    std::function<Reply()> call;
    int status;
  };
  // Builds a call that is run later, in the loop. `body` is copied into it because the parameter
  // is gone by then; alice and the realm outlive the table and are held by reference.
  const auto chat = [&](const std::string& body) {
    return [&, body] {
      return realm.Post("/chat/sendMessage" + alice.Q(), body);
    };
  };
  const Case cases[] = {
      {"chat body not JSON", chat("{"), 400},
      {"empty message", chat(R"({"message":"","chatType":"GENERAL"})"), 400},
      {"too long", chat(R"({"message":")" + longText + R"(","chatType":"GENERAL"})"), 400},
      {"private to self", chat(R"({"message":"x","chatType":"PRIVATE","characterTo":"alice"})"),
       400},
      {"private to nobody", chat(R"({"message":"x","chatType":"PRIVATE","characterTo":"zed"})"),
       400},
      {"party without a party", chat(R"({"message":"x","chatType":"PARTY"})"), 409},
      {"guild", chat(R"({"message":"x","chatType":"GUILD"})"), 400},
      {"find without a name", [&] { return realm.Get("/chat/findPlayer" + alice.Q() + "&name="); },
       400},
      {"befriend oneself", [&] { return realm.Post("/chat/addFriend" + alice.Q(), "alice"); }, 400},
      {"befriend nobody", [&] { return realm.Post("/chat/addFriend" + alice.Q(), "zed"); }, 404},
      {"befriend with no body", [&] { return realm.Post("/chat/addFriend" + alice.Q(), ""); }, 400},
      {"approve with no request",
       [&] { return realm.Post("/chat/approveFriend" + alice.Q() + "&accept=true", "bob"); }, 409},
      {"approve with a bad flag",
       [&] { return realm.Post("/chat/approveFriend" + alice.Q() + "&accept=maybe", "bob"); }, 400},
      {"delete a stranger", [&] { return realm.Post("/chat/deleteFriend" + alice.Q(), "bob"); },
       404},
      {"invite nobody",
       [&] { return realm.Post("/clan/addToParty" + alice.Q() + "&inviteAccountId=zed", Start()); },
       404},
      {"invite someone offline",
       [&] {
         return realm.Post("/clan/addToParty" + alice.Q() + "&inviteAccountId=offline", Start());
       },
       409},
      {"invite with a broken position",
       [&] { return realm.Post("/clan/addToParty" + alice.Q() + "&inviteAccountId=bob", "[]"); },
       400},
      {"invite from off the map",
       [&] {
         return realm.Post("/clan/addToParty" + alice.Q() + "&inviteAccountId=bob",
                           R"({"x":-5,"y":99999})");
       },
       400},
      {"accept with no invitation",
       [&] { return realm.Post("/clan/acceptPartyInvite" + alice.Q() + "&accept=true", Start()); },
       409},
      {"leave with no party", [&] { return realm.Post("/clan/leaveParty" + alice.Q(), "\"\""); },
       409},
      {"remove with no party",
       [&] {
         return realm.Post("/clan/removeFromParty" + alice.Q() + "&removeAccountId=bob", "\"\"");
       },
       409},
      {"take from another's letter",
       [&] {
         return realm.Post(
             "/email/getItemEmail" + alice.Q() + "&getFromEmail=GOLD&emailId=" + welcome, "");
       },
       404},
      {"take a kind that is not one",
       [&] {
         return realm.Post(
             "/email/getItemEmail" + bob.Q() + "&getFromEmail=SILVER&emailId=" + welcome, "");
       },
       400},
      {"read another's letter",
       [&] { return realm.Post("/email/readEmail" + alice.Q() + "&emailId=" + welcome, ""); }, 404},
      {"delete another's letter",
       [&] { return realm.Post("/email/deleteEmail" + alice.Q() + "&emailId=" + welcome, ""); },
       404},
      {"a letter id that is not a number",
       [&] { return realm.Post("/email/deleteEmail" + alice.Q() + "&emailId=abc", ""); }, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = c.call();
    EXPECT_EQ(r.status, c.status) << r.body;
    // Each refusal must carry a "message" field for the client to show, not a bare status.
    EXPECT_NE(r.body.find("message"), std::string::npos) << "a reason: " << r.body;
  }
  // Nothing changed: no friends, no party, bob's welcome letter whole, nothing pushed.
  const auto list =
      velmora::Decode<velmora::GetFriendResponse>(realm.Get("/chat/getFriends" + alice.Q()).body);
  ASSERT_TRUE(list && list->friends);
  EXPECT_TRUE(list->friends->empty());
  const auto letters =
      velmora::DecodeList<velmora::GameEmail>(realm.Get("/email/getEmail" + bob.Q()).body);
  ASSERT_TRUE(letters && !letters->empty());
  // The failed takes left the rewards in the letter and the failed read left it unread.
  EXPECT_FALSE((*letters)[0]->emailRewards->empty());
  EXPECT_FALSE((*letters)[0]->isRead);
  // Also shows that the refused chat lines and invitations reached neither socket.
  EXPECT_TRUE(alice.Quiet());
  EXPECT_TRUE(bob.Quiet());

  // The rate limit: five messages pass within ten seconds, the sixth waits.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Say(alice, velmora::ChatType::GENERAL, "m").status, 200);
  const Reply late = Say(alice, velmora::ChatType::GENERAL, "m");
  EXPECT_EQ(late.status, 429);
  EXPECT_NE(late.body.find("Wait"), std::string::npos) << late.body;
  // Ten seconds on, the earlier messages have left the window and the next one passes.
  realm.clock().Set(realm.clock().now() + std::chrono::seconds(10));
  EXPECT_EQ(Say(alice, velmora::ChatType::GENERAL, "m").status, 200);
}

}  // namespace
