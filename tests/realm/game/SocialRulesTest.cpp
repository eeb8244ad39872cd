// The chat's, the party's, the friendships' and the mail's rules on their own: fan-out by
// channel, the length and rate limits, history per channel, party changes and invitation
// expiry on the realm's clock, friendship states and a letter's attachments paid once.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "realm/game/ChatChannels.h"
#include "realm/game/Content.h"
#include "realm/game/Friendships.h"
#include "realm/game/HeroStore.h"
#include "realm/game/Mailbox.h"
#include "realm/game/Parties.h"
#include "realm/game/Schema.h"
#include "realm/server/Database.h"
#include "realm/server/Statement.h"

namespace fs = std::filesystem;
using namespace realm::game;
using velmora::ChatType;

namespace {

// The party id is set only when one is given, so a message built without it carries no id at all
// rather than an empty one. The text is always "hi" and the creation date is left alone; a test
// that cares about order sets the date itself.
velmora::ChatMessage Msg(ChatType type, std::string from, std::string to = "ALL",
                         std::string language = "English", std::string party = "") {
  velmora::ChatMessage m;
  m.chatType = type;
  m.characterFrom = from;
  m.characterTo = to;
  m.language = language;
  if (!party.empty()) m.partyId = party;
  m.message = "hi";
  return m;
}

// a: English, party p1; b: English, party p1; c: Russian, no party; d: Russian, party p2.
const std::vector<ChatListener> kOnline = {
    {"a", "English", "p1"}, {"b", "English", "p1"}, {"c", "Russian", ""}, {"d", "Russian", "p2"}};

TEST(ChatChannels, EachChannelReachesItsListenersOnly) {
  struct Case {
    const char* name;
    velmora::ChatMessage message;
    std::vector<std::string> receivers;
  };
  // The expected lists follow the order of kOnline, because whole vectors are compared. LOCAL goes
  // by the language written in the message, not by the sender's: a speaks English, yet a Welsh
  // message from a reaches nobody, not even a. PRIVATE includes the sender, and an offline
  // addressee is simply left out.
  const Case cases[] = {
      {"general reaches everyone", Msg(ChatType::GENERAL, "a"), {"a", "b", "c", "d"}},
      {"local reaches the language", Msg(ChatType::LOCAL, "c", "ALL", "Russian"), {"c", "d"}},
      {"local of a language nobody speaks", Msg(ChatType::LOCAL, "a", "ALL", "Welsh"), {}},
      {"party reaches its members",
       Msg(ChatType::PARTY, "a", "PARTY", "English", "p1"),
       {"a", "b"}},
      {"a party without an id reaches nobody", Msg(ChatType::PARTY, "c", "PARTY", "Russian"), {}},
      {"private reaches the two", Msg(ChatType::PRIVATE, "a", "c"), {"a", "c"}},
      {"private to someone offline reaches the sender", Msg(ChatType::PRIVATE, "a", "zed"), {"a"}},
      {"guild reaches nobody", Msg(ChatType::GUILD, "a"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChatChannels::Recipients(c.message, kOnline), c.receivers);
  }
}

TEST(ChatChannels, LengthAndRateLimitsRefuseWithAReason) {
  // One object serves all the rows, so each row starts from the messages admitted before it.
  // Length is counted in characters: the five two-byte letters take ten bytes and still fit a
  // limit of 5.
  ChatChannels chat(ChatLimits{.maxCharacters = 5, .burst = 2, .window = 10});
  struct Case {
    const char* name;
    std::string account, text;
    std::int64_t at;
    ChatRefusal refusal;
  };
  // The empty and the six-letter text at 100 must use up none of a's burst of 2, or the messages
  // at 100 and 101 could not both pass. Those two then block 105. At 110 the one from 100 is
  // exactly one window old and no longer counts, so 110 and 111 pass and together they block 112.
  const Case cases[] = {
      {"empty", "a", "", 100, ChatRefusal::Empty},
      {"six letters", "a", "abcdef", 100, ChatRefusal::TooLong},
      {"five letters of two bytes each fit", "a", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 100,
       ChatRefusal::None},
      {"second in the window", "a", "x", 101, ChatRefusal::None},
      {"third in the window", "a", "x", 105, ChatRefusal::RateLimited},
      {"another player has their own rate", "b", "x", 105, ChatRefusal::None},
      {"refused messages did not count; the window moved on", "a", "x", 110, ChatRefusal::None},
      {"the second of the new window", "a", "x", 111, ChatRefusal::None},
      {"and the third is refused again", "a", "x", 112, ChatRefusal::RateLimited},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chat.Admit(c.account, c.text, c.at), c.refusal);
    // The reason text must be empty exactly when nothing was refused, so each refusal in the table
    // has something to tell the player. It is asked with the limits this chat was built with.
    EXPECT_EQ(ChatChannels::Reason(c.refusal, chat.Limits()).empty(),
              c.refusal == ChatRefusal::None);
  }
}

TEST(ChatChannels, HistoryKeepsEachChannelApartAndBounded) {
  // With room for three per channel, the five general messages dated 0, 10, 20, 30 and 40 ms must
  // shrink to g2, g3 and g4. The other channels have their own room, so filling GENERAL pushes
  // none of them out.
  ChatChannels chat(ChatLimits{.historyPerChannel = 3});
  for (int i = 0; i < 5; ++i) {
    auto m = Msg(ChatType::GENERAL, "a");
    m.message = "g" + std::to_string(i);
    m.createDate = velmora::DateTime(std::chrono::milliseconds(i * 10));
    chat.Remember(m);
  }
  auto local = Msg(ChatType::LOCAL, "c", "ALL", "Russian");
  // This message is remembered after g4 but dated 15 ms, before g2 at 20 ms. The list for c
  // expects it ahead of g2, which shows that history is ordered by date and not by arrival.
  local.createDate = velmora::DateTime(std::chrono::milliseconds(15));
  chat.Remember(local);
  // These three keep the date Msg leaves them with, and the lists below expect the private and the
  // party message ahead of the dated ones. The guild message appears in neither list.
  chat.Remember(Msg(ChatType::PRIVATE, "a", "c"));
  chat.Remember(Msg(ChatType::PARTY, "a", "PARTY", "English", "p1"));
  chat.Remember(Msg(ChatType::GUILD, "a"));

  // Each message becomes "CHANNEL:text", so one comparison checks the channel, the text and the
  // order together.
  const auto texts = [](const std::vector<velmora::ChatMessage>& list) {
    std::vector<std::string> out;
    for (const auto& m : list)
      out.push_back(std::string(velmora::EnumName(m.chatType)) + ":" + m.message.value_or(""));
    return out;
  };
  // English speaker b in party p1: general (newest three), the party; not the private of a and c.
  EXPECT_EQ(texts(chat.History("b", "English", "p1")),
            (std::vector<std::string>{"PARTY:hi", "GENERAL:g2", "GENERAL:g3", "GENERAL:g4"}));
  // Russian c: general, local Russian in time order, the private with a.
  EXPECT_EQ(texts(chat.History("c", "Russian", "")),
            (std::vector<std::string>{"PRIVATE:hi", "LOCAL:hi", "GENERAL:g2", "GENERAL:g3",
                                      "GENERAL:g4"}));
  // History is asked for party p1 again afterwards, so it is the stored party message that must be
  // gone and not b's right to read it. The three general messages stay.
  chat.ForgetParty("p1");
  EXPECT_EQ(texts(chat.History("b", "English", "p1")).size(), 3u);
}

TEST(Parties, InvitationsJoinsLeavesAndRemovals) {
  Parties parties;
  // a invites b and c; a party is made with a as leader.
  auto invited = parties.Invite("a", "b", 0);
  ASSERT_EQ(invited.refusal, PartyRefusal::None);
  // The party is dereferenced from here on, so a missing one has to stop the test.
  ASSERT_TRUE(invited.party);
  EXPECT_EQ(invited.party->leaderId, "a");
  EXPECT_EQ(invited.invited, "b");
  EXPECT_EQ(parties.MemberParty("b"), "") << "invited is not yet a member";
  struct Case {
    const char* name;
    // Each step is a callable, so it runs when the loop reaches it and not while the table is
    // being built. The steps share one Parties object and depend on the order of the rows.
    std::function<PartyChange()> act;
    PartyRefusal refusal;
  };
  const std::string id = invited.party->partyId;
  // A pending invitation already counts as being in a party when someone invites b again, although
  // MemberParty does not count it yet. Answering uses the invitation up, so a second yes finds
  // nothing. The last number of Invite and Answer is the current time. c is invited at 7 and does
  // not answer, which the steps after the table rely on.
  const Case cases[] = {
      {"self invitation", [&] { return parties.Invite("a", "a", 1); }, PartyRefusal::Self},
      {"the invited cannot be invited again", [&] { return parties.Invite("a", "b", 1); },
       PartyRefusal::AlreadyInParty},
      {"a stranger has nothing to accept", [&] { return parties.Answer("z", true, 1); },
       PartyRefusal::NoInvitation},
      {"b accepts", [&] { return parties.Answer("b", true, 5); }, PartyRefusal::None},
      {"b accepts twice", [&] { return parties.Answer("b", true, 6); }, PartyRefusal::NoInvitation},
      {"a non-leader cannot invite", [&] { return parties.Invite("b", "c", 7); },
       PartyRefusal::NotLeader},
      {"the leader invites c", [&] { return parties.Invite("a", "c", 7); }, PartyRefusal::None},
      {"a non-leader cannot remove", [&] { return parties.Remove("b", "c"); },
       PartyRefusal::NotLeader},
      {"the leader cannot remove someone outside", [&] { return parties.Remove("a", "z"); },
       PartyRefusal::NotMember},
      {"a stranger cannot leave", [&] { return parties.Leave("z"); }, PartyRefusal::NotInParty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.act().refusal, c.refusal);
  }
  EXPECT_EQ(parties.MemberParty("b"), id);
  // The leader leaves: b (the remaining member) leads, c's invitation stays open.
  auto left = parties.Leave("a");
  // With a gone, b is the only member, but c's open invitation is enough to keep the party alive.
  // Leadership passes to b, and only a is reported as dropped.
  ASSERT_TRUE(left.party);
  EXPECT_EQ(left.party->leaderId, "b");
  EXPECT_EQ(left.dropped, std::vector<std::string>{"a"});
  // The new leader removes c: only b is left, so the party is dissolved.
  auto removed = parties.Remove("b", "c");
  // Remove also withdraws an invitation, since c had not joined. That leaves b with neither a
  // companion nor an open invitation, so the change carries no party but the id of the one
  // dissolved. The dropped list names c first and then b, who loses the party as a consequence.
  EXPECT_FALSE(removed.party);
  EXPECT_EQ(removed.dissolvedId, id);
  EXPECT_EQ(removed.dropped, (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(parties.Of("b"), nullptr);
}

TEST(Parties, InvitationsExpireOnTheClock) {
  Parties parties;
  ASSERT_EQ(parties.Invite("a", "b", 100).refusal, PartyRefusal::None);
  // An invitation made at 100 is still good one second before 100 + kInviteSeconds and is void at
  // exactly that time.
  EXPECT_TRUE(parties.Expire(100 + Parties::kInviteSeconds - 1).empty());
  // Too late to accept: refused, and the lone leader's party is gone.
  auto late = parties.Answer("b", true, 100 + Parties::kInviteSeconds);
  // No sweep has removed the invitation by now, so Answer has to compare the time itself.
  EXPECT_EQ(late.refusal, PartyRefusal::NoInvitation);
  EXPECT_FALSE(late.party);
  EXPECT_EQ(parties.Of("a"), nullptr);

  // a's first party is dissolved, so a can invite b afresh. b accepts at 201, and only c's
  // invitation from 202 is open when the sweep runs at its exact expiry time.
  ASSERT_EQ(parties.Invite("a", "b", 200).refusal, PartyRefusal::None);
  ASSERT_EQ(parties.Answer("b", true, 201).refusal, PartyRefusal::None);
  ASSERT_EQ(parties.Invite("a", "c", 202).refusal, PartyRefusal::None);
  const auto swept = parties.Expire(202 + Parties::kInviteSeconds);
  // The sweep reports a single change: c is dropped and the party lives on. b's invitation is
  // older than c's, but it was accepted and so cannot expire any more.
  ASSERT_EQ(swept.size(), 1u);
  EXPECT_EQ(swept[0].dropped, std::vector<std::string>{"c"});
  ASSERT_TRUE(swept[0].party) << "a and b stay together";
  EXPECT_EQ(swept[0].party->members.size(), 2u);
  EXPECT_EQ(parties.Of("c"), nullptr);
}

class SocialStoreTest : public testing::Test {
 protected:
  // The comma expression creates the directory before the database file inside it is opened. The
  // heroes are added only after Migrate has applied the game's schema steps. The random number in
  // the directory name keeps separate runs from sharing a database.
  SocialStoreTest()
      : dir_(fs::temp_directory_path() /
             ("velmora-social-" + std::to_string(std::random_device{}()))),
        db_((fs::create_directories(dir_), dir_ / "realm.db")),
        content_(LoadContent(fs::path(VELMORA_SOURCE_DIR) / "realm" / "data")),
        mailbox_(db_.handle(), &content_),
        heroes_(db_.handle(), content_, mailbox_),
        friends_(db_.handle()) {
    realm::Migrate(db_.handle(), kModuleName, SchemaSteps());
    for (const char* a : {"alice", "bob", "carol"}) heroes_.CreateIfMissing(a, "English", 1);
  }
  ~SocialStoreTest() override { fs::remove_all(dir_); }

  // Members are initialised in the order they are declared here, and each one uses earlier ones:
  // the database needs the directory, the mailbox needs the database and the content, and the hero
  // store needs all three. Moving a line would hand a constructor something not yet built.
  fs::path dir_;
  realm::Database db_;
  Content content_;
  Mailbox mailbox_;
  HeroStore heroes_;
  Friendships friends_;
};

TEST_F(SocialStoreTest, FriendshipStatesInBothDirections) {
  struct Case {
    const char* name;
    std::function<FriendOutcome()> act;
    FriendOutcome outcome;
  };
  // A request has a direction: the first name in Answer is the one who answers, so alice finds no
  // request from bob to approve. Two crossing requests make a friendship, which is why alice
  // asking carol back is Accepted at once. A friendship is shared by both sides, so after carol
  // deletes it alice has nothing left to delete.
  const Case cases[] = {
      {"alice asks bob", [&] { return friends_.Request("alice", "bob", 1); },
       FriendOutcome::Requested},
      {"alice asks again", [&] { return friends_.Request("alice", "bob", 2); },
       FriendOutcome::AlreadyRequested},
      {"alice cannot approve her own request",
       [&] { return friends_.Answer("alice", "bob", true); }, FriendOutcome::NoRequest},
      {"bob approves", [&] { return friends_.Answer("bob", "alice", true); },
       FriendOutcome::Accepted},
      {"bob asks his friend", [&] { return friends_.Request("bob", "alice", 3); },
       FriendOutcome::AlreadyFriends},
      {"carol asks alice", [&] { return friends_.Request("carol", "alice", 4); },
       FriendOutcome::Requested},
      {"alice asking carol back accepts", [&] { return friends_.Request("alice", "carol", 5); },
       FriendOutcome::Accepted},
      {"carol deletes alice", [&] { return friends_.Delete("carol", "alice"); },
       FriendOutcome::Deleted},
      {"twice", [&] { return friends_.Delete("alice", "carol"); }, FriendOutcome::NotFriends},
      {"bob asks carol", [&] { return friends_.Request("bob", "carol", 6); },
       FriendOutcome::Requested},
      {"carol declines", [&] { return friends_.Answer("carol", "bob", false); },
       FriendOutcome::Declined},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.act(), c.outcome);
  }
  const auto alice = friends_.Of("alice");
  // Only bob remains, because the friendship with carol was made and deleted again within the
  // table.
  ASSERT_EQ(alice.size(), 1u);
  EXPECT_EQ(alice[0].friendAccountId, "bob");
  EXPECT_TRUE(alice[0].accepted);
  EXPECT_TRUE(friends_.Of("carol").empty()) << "the declined request is gone on both sides";
}

TEST_F(SocialStoreTest, AttachmentsArePaidOnceAndItemsNeedRoom) {
  MailDef letter{"Gift", "For you", {}};
  // Five attachments of four kinds. Take is asked for a kind and not for a single attachment, so
  // the two items are meant to be paid by one call.
  letter.rewards = {{static_cast<int>(velmora::DropType::ITEM), 1001, 0, 1},
                    {static_cast<int>(velmora::DropType::ITEM), 1002, 0, 1},
                    {static_cast<int>(velmora::DropType::GOLD), 0, 0, 40},
                    {static_cast<int>(velmora::DropType::CRYSTAL), 0, 0, 3},
                    {static_cast<int>(velmora::DropType::CONSUMABLES), 0, 1, 2}};
  const auto id = mailbox_.Send("alice", letter, 10);
  // The hero is copied before anything is paid, so the later sums compare against the amounts the
  // hero started with.
  const auto before = *heroes_.Hero("alice");
  const auto itemsBefore = heroes_.Items("alice").size();
  // The letter's id alone is not enough: bob names a real letter, but it is alice's, so for him
  // there is none.
  EXPECT_EQ(mailbox_.Take("bob", id, velmora::DropType::GOLD), TakeOutcome::NoLetter);
  EXPECT_EQ(mailbox_.Take("alice", id, velmora::DropType::GOLD), TakeOutcome::Paid);
  EXPECT_EQ(mailbox_.Take("alice", id, velmora::DropType::GOLD), TakeOutcome::NothingLeft);
  EXPECT_EQ(mailbox_.Take("alice", id, velmora::DropType::CRYSTAL), TakeOutcome::Paid);
  EXPECT_EQ(mailbox_.Take("alice", id, velmora::DropType::ITEM), TakeOutcome::Paid);
  EXPECT_EQ(mailbox_.Take("alice", id, velmora::DropType::ITEM), TakeOutcome::NothingLeft);
  const auto after = *heroes_.Hero("alice");
  EXPECT_EQ(after.gold, before.gold + 40);
  EXPECT_EQ(after.crystals, before.crystals + 3);
  // A single Take for ITEM must have delivered both items, since the call after it already found
  // nothing left.
  EXPECT_EQ(heroes_.Items("alice").size(), itemsBefore + 2);
  const auto letters = mailbox_.Letters("alice");
  ASSERT_FALSE(letters.empty());
  EXPECT_EQ(letters[0].id, id);
  ASSERT_TRUE(letters[0].emailRewards);
  ASSERT_EQ(letters[0].emailRewards->size(), 1u) << "only the consumables are left";

  // A full bag takes no item and keeps the attachment.
  realm::Statement(db_.handle(), "UPDATE game_heroes SET inventory_size = 0 WHERE account_id = ?")
      .Bind(1, "bob")
      .Run();
  const auto gift = mailbox_.Send("bob", letter, 11);
  // The bag has no room for either item, and all five attachments must still be on the letter
  // afterwards. A refused Take therefore pays nothing, not even in part.
  EXPECT_EQ(mailbox_.Take("bob", gift, velmora::DropType::ITEM), TakeOutcome::BagFull);
  EXPECT_EQ(mailbox_.Letters("bob")[0].emailRewards->size(), 5u);

  EXPECT_EQ(mailbox_.UnreadCount("bob"), 2);  // the welcome letter and the gift
  // Reading and deleting are bound to the addressee as Take is: alice's attempts return false, and
  // bob's own calls afterwards still find the letter in place.
  EXPECT_FALSE(mailbox_.MarkRead("alice", gift));
  EXPECT_TRUE(mailbox_.MarkRead("bob", gift));
  EXPECT_EQ(mailbox_.UnreadCount("bob"), 1);
  EXPECT_FALSE(mailbox_.Delete("alice", gift));
  // The gift still holds its five attachments here, and deleting it is allowed all the same. Only
  // the welcome letter remains.
  EXPECT_TRUE(mailbox_.Delete("bob", gift));
  EXPECT_EQ(mailbox_.Letters("bob").size(), 1u);
}

}  // namespace
