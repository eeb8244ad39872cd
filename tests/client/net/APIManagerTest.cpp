/*
 * Runs the APIManager operations as coroutines against a test peer whose answers are set
 * beforehand, then checks the request sent and what the callback was given. One table of
 * operations feeds the tests of requests, of answer handling and of agreement with the protocol's
 * own table. Sink turns callbacks into short texts, so answers of different types compare alike.
 * Other tests cover repeated requests, components destroyed while a request is open, answers
 * arriving out of order, and the inventory and fog kept in static state, which SetUp clears before
 * each test.
 */
#include "client/net/APIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ApiTestKit.h"
#include "client/state/GameState.h"
#include "engine/core/Registry.h"
#include "engine/net/Query.h"
#include "protocol/Json.h"
#include "protocol/Operations.h"

namespace {

using namespace velmora;
using velmora_test::ApiFixture;
using velmora_test::PeerAnswer;
using velmora_test::Target;

// Callbacks that write what they received as short texts: "true", "42", "record", "none",
// "list:2", "map:1", "called".
struct Sink {
  // One entry per callback, in the order they came. An empty vector means that no callback was
  // made, which differs from "none", a callback that was given nothing.
  std::vector<std::string> got;

  // The callbacks made here and below hold a pointer to this Sink, so it must stay in place until
  // the operations given them have ended or been dropped.
  std::function<void(bool)> Bool() {
    return [this](bool value) {
      got.push_back(value ? "true" : "false");
    };
  }
  std::function<void(std::int32_t)> Int() {
    return [this](std::int32_t value) {
      got.push_back(std::to_string(value));
    };
  }
  template <class R>
  std::function<void(Ptr<R>)> Record() {
    return [this](Ptr<R> record) {
      got.push_back(record ? "record" : "none");
    };
  }
  template <class T>
  std::function<void(List<T>)> Of() {
    return [this](List<T> list) {
      got.push_back(Count(list));
    };
  }
  template <class T>
  static std::string Count(const List<T>& list) {
    // Tells an absent list, "none", from an empty one, "list:0". It is static so that a callback
    // with more arguments, as for OpenChest, can use it too.
    return list ? "list:" + std::to_string(list->size()) : "none";
  }
};

// How an operation delivers its answer, for the shared answer-handling table.
enum class Kind { Bool, Int, Record, List, IntList, Logged, Own };

struct OperationCase {
  const char* name;
  // A function and not a finished routine, since a row is run many times and each run needs its
  // own routine and its own Sink.
  std::function<engine::Routine(APIManager&, Sink&)> start;
  const char* method;
  // The path with its whole query, session values from Target included, as it is expected on the
  // wire: already percent-encoded and in order.
  std::string target;
  std::string body;
  bool exactBody;  // false: the body is checked by its own test
  // Bool, Int, Record, List and IntList pick the shared answer rows run for this operation. Logged
  // and Own have no such rows, and the answers of Own operations are checked in separate tests.
  Kind kind;
  // Has to end the operation after one request. GetWorldTiles therefore gets [{}], because []
  // would make it ask again and the count of requests would be wrong.
  std::string goodAnswer;
};

// A static object, so the reference stays valid however long a started routine still needs it. The
// values set here are the ones looked for in the body sent.
const Battle& SmallBattle() {
  static const Battle battle = [] {
    Battle b;
    b.id = "b1";
    b.battleType = BattleType::ONE_TO_ONE;
    b.round = 2;
    return b;
  }();
  return battle;
}

// The members left unset are part of the check: the body expected for SendChatMessage has them as
// null, with chatType GENERAL and a createDate at the start of 1970.
ChatMessage Hello() {
  ChatMessage message;
  message.message = "hi";
  message.characterTo = "ALL";
  return message;
}

std::vector<OperationCase> Operations() {
  // Several POSTs send the bare account id as their body, with no quotes around it, unlike
  // RegOnArena, whose body is a quoted name.
  const std::string acc = velmora_test::kAccountId;
  const std::string position = R"({"id":0,"x":3,"y":-4})";
  return {
      // Inventory and items
      {"GetInventory", [](APIManager& a, Sink&) { return a.GetInventory(); }, "GET",
       Target("/invent/getInvent"), "", true, Kind::Own, "[]"},
      {"UpdateInventory", [](APIManager& a, Sink&) { return a.UpdateInventory(R"({"id":3})"); },
       "POST", Target("/invent/updatePosition"), R"({"id":3})", true, Kind::Own, "[]"},
      {"DeleteInventoryItem",
       [](APIManager& a, Sink&) { return a.DeleteInventoryItem(R"({"id":4})"); }, "POST",
       Target("/invent/deleteItem"), R"({"id":4})", true, Kind::Own, "[]"},
      {"isInventoryFull", [](APIManager& a, Sink& s) { return a.isInventoryFull(s.Bool()); }, "GET",
       Target("/invent/isInventoryFull"), "", true, Kind::Bool, "true"},
      {"isInventoryFullResetStat",
       [](APIManager& a, Sink& s) { return a.isInventoryFullResetStat(s.Bool()); }, "GET",
       Target("/invent/isInventoryFullResetStat"), "", true, Kind::Bool, "true"},
      {"GetAllItem", [](APIManager& a, Sink& s) { return a.GetAllItem(s.Of<Ptr<Item>>(), 4); },
       "GET", Target("/vendor/getItems", "&vendorId=4"), "", true, Kind::List, "[{}]"},
      {"BuySellItem", [](APIManager& a, Sink&) { return a.BuySellItem(R"({"id":5})", false); },
       "POST", Target("/vendor/buyItems", "&buy=False"), R"({"id":5})", true, Kind::Own, "[]"},
      // World and fog
      {"GetWorldTiles",
       [](APIManager& a, Sink& s) { return a.GetWorldTiles(s.Of<Ptr<WorldTileInfo>>()); }, "GET",
       Target("/world/getTiles"), "", true, Kind::Own, "[{}]"},
      {"GetTile", [](APIManager& a, Sink& s) { return a.GetTile(s.Record<WorldTileInfo>(), 8); },
       "GET", Target("/world/getTile", "&tile=8"), "", true, Kind::Own, "{}"},
      {"GetWorldTilesFog", [](APIManager& a, Sink&) { return a.GetWorldTilesFog(nullptr); }, "GET",
       Target("/world/getTilesFog"), "", true, Kind::Own, "[]"},
      {"UpdateFogTiles",
       [](APIManager& a, Sink&) { return a.UpdateFogTiles(R"([{"x":1,"y":2,"z":0}])"); }, "POST",
       Target("/world/updateTiles"), R"([{"x":1,"y":2,"z":0}])", true, Kind::Logged, "ok"},
      {"GetLocatonDrop",
       [](APIManager& a, Sink& s) {
         // The id 9000000001 does not fit in 32 bits, where the largest unsigned value is
         // 4294967295, so the address also shows that it is not cut short on its way to the query.
         return a.GetLocatonDrop(
             [&s](DropsByMonster d) {
               if (!d) return s.got.push_back("none");
               std::string keys;  // the server's order, not re-sorted
               for (const auto& [monster, drops] : *d)
                 keys += (keys.empty() ? "" : ",") + std::to_string(monster);
               s.got.push_back("map:" + keys);
             },
             9000000001);
       },
       "GET", Target("/drop/getLocationDrop", "&locationId=9000000001"), "", true, Kind::Own, "{}"},
      // Battle
      {"RegistrationWithNPC", [](APIManager& a, Sink&) { return a.RegistrationWithNPC(false, 12); },
       "POST", Target("/battle/createbattlenpc", "&isBoss=False&locationId=12"), "", true,
       Kind::Logged, "ok"},
      {"CancelBattleRegistration",
       [](APIManager& a, Sink&) { return a.CancelBattleRegistration(); }, "POST",
       Target("/battle/cancel"), "", true, Kind::Logged, "ok"},
      {"GetOnBossRegistration",
       [](APIManager& a, Sink& s) {
         // A bool goes into the query as True or False with a capital, and the expected addresses
         // spell that out; the small-letter form would not match.
         return a.GetOnBossRegistration(s.Record<BattleRegRepoResponse>(), true, 12);
       },
       "GET", Target("/battle/getRegistration", "&isBoss=True&locationId=12"), "", true, Kind::Own,
       "{}"},
      {"RegOnArena",
       [](APIManager& a, Sink& s) { return a.RegOnArena(s.Bool(), BattleType::ONE_TO_ONE); },
       "POST", Target("/battle/arenareg", "&battleType=ONE_TO_ONE"), "\"ONE_TO_ONE\"", true,
       Kind::Bool, "true"},
      {"ArenaCancellation", [](APIManager& a, Sink& s) { return a.ArenaCancellation(s.Bool()); },
       "POST", Target("/battle/arenacancel"), acc, true, Kind::Bool, "true"},
      {"GetArenaTop",
       [](APIManager& a, Sink& s) {
         return a.GetArenaTop(s.Of<Ptr<VelmoraCharacter>>(), ArenaLeague::GOLD);
       },
       "GET", Target("/battle/getArenaTop", "&league=GOLD"), "", true, Kind::List, "[{}]"},
      {"ReadyToBattle",
       [](APIManager& a, Sink& s) { return a.ReadyToBattle(SmallBattle(), s.Bool()); }, "POST",
       Target("/battle/ready"), "", false, Kind::Bool, "true"},
      {"ReadyAllAnimation",
       [](APIManager& a, Sink& s) { return a.ReadyAllAnimation("b 1&x", s.Bool()); }, "POST",
       Target("/battle/animationReady", "&battleId=b%201%26x"), "", true, Kind::Bool, "true"},
      {"UseItemInBattle",
       [](APIManager& a, Sink& s) { return a.UseItemInBattle("b 1", 1000007, s.Int()); }, "POST",
       Target("/battle/useItem", "&battleId=b%201&itemId=1000007"), "", true, Kind::Int, "20"},
      // Character, stats and skills
      {"RenameCharacter",
       [](APIManager& a, Sink& s) {
         // The name holds & and = on purpose. Sent raw, it would add a second name value to the
         // query; encoded as Ann%26name%3DBob it stays one.
         return a.RenameCharacter(s.Record<ResponseBase>(), "Ann&name=Bob");
       },
       "POST", Target("/character/rename", "&name=Ann%26name%3DBob"), acc, true, Kind::Own,
       R"({"code":"SUCCESS"})"},
      {"RenewHPandMP", [](APIManager& a, Sink& s) { return a.RenewHPandMP(s.Bool()); }, "POST",
       Target("/character/renew"), acc, true, Kind::Bool, "true"},
      {"GetRenewHPandMPCost", [](APIManager& a, Sink& s) { return a.GetRenewHPandMPCost(s.Int()); },
       "GET", Target("/character/getRenewCost"), "", true, Kind::Int, "5"},
      {"SetUpSkillBranch", [](APIManager& a, Sink&) { return a.SetUpSkillBranch(3); }, "POST",
       Target("/skills/setSkillsBranch", "&branchId=3"), acc, true, Kind::Logged, "ok"},
      {"GetBranchSkills",
       [](APIManager& a, Sink& s) {
         return a.GetBranchSkills(s.Record<SkillsBranchResponse>(), 2);
       },
       "GET", Target("/skills/getSkills", "&branchId=2"), "", true, Kind::Record, "{}"},
      {"UpgradeSkiil",
       [](APIManager& a, Sink& s) { return a.UpgradeSkiil(s.Record<Skill>(), 9000000000, true); },
       "POST", Target("/skills/learnSkill", "&skillId=9000000000&firstLearn=True"), acc, true,
       Kind::Own, "{}"},
      // Avatars
      {"GetAllAvatar", [](APIManager& a, Sink& s) { return a.GetAllAvatar(s.Of<Ptr<Avatar>>()); },
       "GET", Target("/avatar/getAllAvatars"), "", true, Kind::List, "[{}]"},
      {"GetAvailableAvatars",
       [](APIManager& a, Sink& s) { return a.GetAvailableAvatars(s.Of<std::int32_t>()); }, "GET",
       Target("/avatar/getAvailableAvatars"), "", true, Kind::IntList, "[1,2]"},
      {"UpdateAvatar", [](APIManager& a, Sink& s) { return a.UpdateAvatar(s.Bool(), 12); }, "POST",
       Target("/avatar/updateAvatar", "&avatarid=12"), "", true, Kind::Bool, "true"},
      {"BuyAvatar", [](APIManager& a, Sink& s) { return a.BuyAvatar(s.Bool(), 13); }, "POST",
       Target("/avatar/buyAvatar", "&avatarid=13"), "", true, Kind::Bool, "true"},
      // Chat and friends
      {"SendChatMessage", [](APIManager& a, Sink&) { return a.SendChatMessage(Hello()); }, "POST",
       Target("/chat/sendMessage"),
       R"({"message":"hi","language":null,"characterName":null,"characterFrom":null,)"
       R"("characterToName":null,"characterTo":"ALL","chatType":"GENERAL","avatarId":null,)"
       R"("level":null,"partyId":null,"createDate":"1970-01-01T00:00:00Z"})",
       true, Kind::Logged, "ok"},
      {"GetLastChatMsg",
       [](APIManager& a, Sink& s) { return a.GetLastChatMsg(s.Of<Ptr<ChatMessage>>()); }, "GET",
       Target("/chat/getLastChatMsg", "&language=English"), "", true, Kind::Own, "[{}]"},
      {"FindPlayer",
       [](APIManager& a, Sink& s) { return a.FindPlayer(s.Record<VelmoraCharacter>(), "a&b=c d"); },
       "GET", Target("/chat/findPlayer", "&name=a%26b%3Dc%20d"), "", true, Kind::Record, "{}"},
      {"GetFriends",
       [](APIManager& a, Sink& s) { return a.GetFriends(s.Record<GetFriendResponse>()); }, "GET",
       Target("/chat/getFriends"), "", true, Kind::Record, "{}"},
      {"AddFriend", [](APIManager& a, Sink& s) { return a.AddFriend("acc-9", s.Bool()); }, "POST",
       Target("/chat/addFriend"), "acc-9", true, Kind::Bool, "true"},
      {"ApproveFriend",
       [](APIManager& a, Sink& s) { return a.ApproveFriend("acc-9", false, s.Bool()); }, "POST",
       Target("/chat/approveFriend", "&accept=False"), "acc-9", true, Kind::Bool, "true"},
      {"DeleteFriend", [](APIManager& a, Sink& s) { return a.DeleteFriend("acc-9", s.Bool()); },
       "POST", Target("/chat/deleteFriend"), "acc-9", true, Kind::Bool, "true"},
      // Party
      {"AddToParty",
       [](APIManager& a, Sink& s) {
         return a.AddToParty(s.Record<Party>(), "acc-9", WorldPosition(3, -4));
       },
       "POST", Target("/clan/addToParty", "&inviteAccountId=acc-9"), position, true, Kind::Record,
       "{}"},
      {"Accept", [](APIManager& a, Sink&) { return a.Accept(true, WorldPosition(3, -4)); }, "POST",
       Target("/clan/acceptPartyInvite", "&accept=True"), position, true, Kind::Logged, "ok"},
      {"UpdatePosition",
       [](APIManager& a, Sink&) { return a.UpdatePosition(WorldPosition(3, -4)); }, "POST",
       Target("/clan/updatePosition"), position, true, Kind::Logged, "ok"},
      {"LeaveParty", [](APIManager& a, Sink& s) { return a.LeaveParty(s.Bool()); }, "POST",
       Target("/clan/leaveParty"), "\"\"", true, Kind::Bool, "true"},
      {"RemoveFromParty",
       [](APIManager& a, Sink& s) { return a.RemoveFromParty(s.Bool(), "acc-9"); }, "POST",
       Target("/clan/removeFromParty", "&removeAccountId=acc-9"), "\"\"", true, Kind::Bool, "true"},
      // Mail
      {"GetAllEmaill",
       [](APIManager& a, Sink& s) { return a.GetAllEmaill(s.Of<Ptr<GameEmail>>()); }, "GET",
       Target("/email/getEmail"), "", true, Kind::List, "[{}]"},
      {"GetItemEmail", [](APIManager& a, Sink&) { return a.GetItemEmail(77, DropType::GOLD); },
       "POST", Target("/email/getItemEmail", "&getFromEmail=GOLD&emailId=77"), "", true,
       Kind::Logged, "ok"},
      {"MarkEmailAsRead", [](APIManager& a, Sink&) { return a.MarkEmailAsRead(77); }, "POST",
       Target("/email/readEmail", "&emailId=77"), "", true, Kind::Logged, "ok"},
      {"GetUnreadedEmailCount",
       [](APIManager& a, Sink& s) { return a.GetUnreadedEmailCount(s.Int()); }, "GET",
       Target("/email/getUnreadEmailCount"), "", true, Kind::Int, "5"},
      {"DeleteEmail",
       [](APIManager& a, Sink& s) {
         return a.DeleteEmail([&s] { s.got.push_back("called"); }, 77);
       },
       "POST", Target("/email/deleteEmail", "&emailId=77"), "", true, Kind::Own, "ok"},
      // Events, rewards, chests and premium
      {"GetEvent",
       [](APIManager& a, Sink& s) {
         return a.GetEvent(s.Of<Ptr<PlayerGameEvent>>(), GameEventKind::DAILY);
       },
       "GET", Target("/event/getEvents", "&kind=DAILY"), "", true, Kind::List, "[{}]"},
      {"GetEventByType",
       [](APIManager& a, Sink& s) {
         return a.GetEventByType(s.Of<Ptr<PlayerGameEvent>>(), GameEventType::QUEST);
       },
       "GET", Target("/event/getEventsByType", "&type=QUEST"), "", true, Kind::List, "[{}]"},
      {"SubmitEvent", [](APIManager& a, Sink& s) { return a.SubmitEvent(41, s.Bool()); }, "POST",
       Target("/event/submitEvents"), "41", true, Kind::Bool, "true"},
      {"OpenChest",
       [](APIManager& a, Sink& s) {
         // The callback gets a list and a flag, so both go into one text: "list:1 free" for the
         // answer [{}] when the flag is false.
         return a.OpenChest(41, true, false, [&s](List<Ptr<Reward>> rewards, bool isBuy) {
           s.got.push_back(Sink::Count(rewards) + (isBuy ? " buy" : " free"));
         });
       },
       "POST", Target("/event/submitChest", "&eventId=41&isFree=True&isBuy=False"), "", false,
       Kind::Own, "[{}]"},
      {"SendReward",
       [](APIManager& a, Sink& s) {
         return a.SendReward(s.Bool(), std::vector<Ptr<Reward>>{std::make_shared<Reward>()});
       },
       "POST", Target("/event/reward"), "", false, Kind::Bool, "true"},
      {"SavePremium",
       [](APIManager& a, Sink& s) {
         // A member left unset here is still sent: secret appears as null in the expected body,
         // whereas the battle of ReadyToBattle goes out without its nulls.
         return a.SavePremium(s.Bool(), PremiumAccountReq(AESEncryptedText("s", "e"), 30));
       },
       "POST", Target("/purchase/activatePremium"),
       R"({"encryptedText":{"salt":"s","secret":null,"encryptedText":"e"},"premiumInDay":30})",
       true, Kind::Bool, "true"},
      // Feedback
      {"SendFeedback", [](APIManager& a, Sink&) { return a.SendFeedback("Slow & \"odd\""); },
       "POST", Target("/admin/feedback"), "Slow & \"odd\"", true, Kind::Logged, "ok"},
  };
}

// A screen that redraws when the operations tell it to.
struct InventoryScreen : engine::Component {
  // Raised by the listener a test connects to inventoryReplaced, so it counts how often the signal
  // was sent while the screen lived.
  int redraws = 0;
};

class APIManagerTest : public ::testing::Test, public ApiFixture {
 protected:
  void SetUp() override {
    // The English in the expected GetLastChatMsg address comes from here; a locale of another
    // language would need another value there.
    setenv("LC_ALL", "en_GB.UTF-8", 1);  // the chat history is asked in the system's language
    Configuration::pass = "MDEyMzQ1Njc4OTAxMjM0NTY3ODkwMTIzNDU2Nzg5MDE=";  // 32 bytes
    // Both caches are static and would carry a list from one test into the next, where it could
    // pass for a fresh answer.
    state::InventoryController::inventory = std::nullopt;
    state::FogController::fogTiles = std::nullopt;
  }

  // Runs one operation against `answer`; returns what its callback received.
  std::vector<std::string> RunCase(const OperationCase& c, int status, const std::string& answer) {
    Answer(status, answer);
    Sink sink;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // return. Once the routine has ended, nothing more is written to the local Sink.
    EXPECT_TRUE(Finish(c.start(*api, sink))) << c.name << " did not end";
    return sink.got;
  }
};

TEST_F(APIManagerTest, EveryOperationSendsItsAddressMethodHeaderAndBody) {
  for (const auto& c : Operations()) {
    // The peer's record grows over the whole loop, so each row is judged by the one request added
    // since.
    const std::size_t before = Seen().size();
    RunCase(c, 200, c.goodAnswer);
    const auto seen = Seen();
    ASSERT_EQ(seen.size(), before + 1) << c.name;
    const auto& request = seen.back();
    EXPECT_EQ(request.method, c.method) << c.name;
    EXPECT_EQ(request.target, c.target) << c.name;
    if (c.exactBody) {
      EXPECT_EQ(request.body, c.body) << c.name;
    }
    if (std::string(c.method) == "POST") {
      // Each POST is announced as JSON, even with an empty body or a bare id; a GET carries
      // neither the header nor a body.
      EXPECT_EQ(request.Header("Content-Type"), "application/json") << c.name;
    } else {
      EXPECT_EQ(request.Header("Content-Type"), std::nullopt) << c.name;
      EXPECT_TRUE(request.body.empty()) << c.name;
    }
  }
}

TEST_F(APIManagerTest, AnswersAreDeliveredOnlyWhenTheyDecodeAsTheOperationsType) {
  struct AnswerCase {
    int status;
    std::string body;
    std::vector<std::string> got;  // empty: no callback
  };
  // Bool ignores case but takes no other word, so "yes" and "null" give no callback. Int refuses
  // 99999999999, which is beyond the 32-bit limit of 2147483647, and trailing letters as in 4x.
  // Record and the lists tell two situations apart: an empty or null answer is delivered as
  // "none", while broken JSON, the wrong shape or status 500 is not delivered at all. An empty
  // list counts as a real answer, "list:0".
  const std::map<Kind, std::vector<AnswerCase>> table = {
      {Kind::Bool,
       {{200, "true", {"true"}},
        {200, "FALSE", {"false"}},
        {200, "True", {"true"}},
        {200, "", {}},
        {200, "null", {}},
        {200, "yes", {}},
        {500, "true", {}}}},
      {Kind::Int,
       {{200, "42", {"42"}},
        {200, "-3", {"-3"}},
        {200, "", {}},
        {200, "null", {}},
        {200, "4x", {}},
        {200, "99999999999", {}},
        {500, "42", {}}}},
      {Kind::Record,
       {{200, R"({"code":"SUCCESS","description":"ok"})", {"record"}},
        {200, "", {"none"}},
        {200, "null", {"none"}},
        {200, "{\"code\":", {}},
        {200, "[1]", {}},
        {500, "{}", {}}}},
      {Kind::List,
       {{200, "[{},{}]", {"list:2"}},
        {200, "[]", {"list:0"}},
        {200, "", {"none"}},
        {200, "null", {"none"}},
        {200, "[{", {}},
        {200, "{}", {}},
        {500, "[{}]", {}}}},
      {Kind::IntList,
       {{200, "[1,2,3]", {"list:3"}}, {200, "", {"none"}}, {200, "[\"a\"]", {}}, {500, "[1]", {}}}},
  };
  // Each operation of a kind runs through all rows of that kind, so a new entry in the operation
  // table gets these checks by its kind alone.
  for (const auto& c : Operations()) {
    const auto rows = table.find(c.kind);
    if (rows == table.end()) continue;
    for (const auto& row : rows->second) {
      EXPECT_EQ(RunCase(c, row.status, row.body), row.got)
          << c.name << " answered " << row.status << " \"" << row.body << "\"";
    }
  }
}

TEST_F(APIManagerTest, OperationsWithTheirOwnAnswerRules) {
  const auto ops = Operations();
  // Returns a copy of the row. The name must be in the table, because the search result is
  // dereferenced at once.
  const auto find = [&](std::string_view name) {
    return *std::find_if(ops.begin(), ops.end(), [&](auto& c) { return c.name == name; });
  };
  // Where these differ from the shared rows: GetTile and GetLastChatMsg make no callback for an
  // empty answer, and GetLastChatMsg makes none for [] either. UpgradeSkiil reports status 500
  // with "none" but stays silent on broken JSON. DeleteEmail goes by the status and not by the
  // text. GetLocatonDrop keeps the server's key order, 9, 3, 101, and delivers nothing when a key
  // such as boss is not a number.
  const struct {
    const char* operation;
    int status;
    std::string body;
    std::vector<std::string> got;
  } cases[] = {
      {"GetTile", 200, R"({"id":8})", {"record"}},
      {"GetTile", 200, "null", {}},
      {"GetTile", 200, "", {}},
      {"GetTile", 500, "{}", {}},
      // Failures are not asked again: these end (an endless repeat would not).
      {"GetWorldTiles", 500, "[]", {}},
      {"GetWorldTiles", 200, "[{", {}},
      {"GetOnBossRegistration", 500, "null", {}},
      {"GetOnBossRegistration", 200, "{\"finished\":", {}},
      {"UpgradeSkiil", 200, R"({"id":9})", {"record"}},
      {"UpgradeSkiil", 500, R"({"id":9})", {"none"}},
      {"UpgradeSkiil", 200, "{", {}},
      // A refused name calls back with the refusal, so the rename window can show its reason.
      {"RenameCharacter", 200, R"({"code":"SUCCESS","description":"ok"})", {"record"}},
      {"RenameCharacter", 200, "{\"code\":", {}},
      {"RenameCharacter", 409, R"({"code":"ERROR","description":"taken"})", {"record"}},
      {"RenameCharacter", 500, "{}", {"record"}},
      {"FindPlayer", 200, "", {"none"}},
      {"GetFriends", 200, "", {"none"}},
      {"DeleteEmail", 200, "", {"called"}},
      {"DeleteEmail", 200, "whatever it says", {"called"}},
      {"DeleteEmail", 500, "", {}},
      {"GetLastChatMsg", 200, "[{},{}]", {"list:2"}},
      {"GetLastChatMsg", 200, "[]", {}},
      {"GetLastChatMsg", 200, "", {}},
      {"GetLastChatMsg", 200, "[1]", {}},
      {"GetLocatonDrop", 200, R"({"5":[{"id":1}],"6":null})", {"map:5,6"}},
      {"GetLocatonDrop", 200, R"({"9":[],"3":[{"id":1}],"101":[]})", {"map:9,3,101"}},
      {"GetLocatonDrop", 200, "", {"none"}},
      {"GetLocatonDrop", 200, R"({"boss":[]})", {}},
      {"OpenChest", 200, "[{},{}]", {"list:2 free"}},
      {"OpenChest", 200, "null", {"none free"}},
      {"OpenChest", 500, "[]", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunCase(find(c.operation), c.status, c.body), c.got)
        << c.operation << " answered " << c.status << " \"" << c.body << "\"";
  }
}

TEST_F(APIManagerTest, OperationsWithoutACallbackStillSendAndLogTheirAnswer) {
  // The plus turns each lambda into a plain function pointer; two lambdas have different types and
  // could not stand in one list.
  for (auto start : {+[](APIManager& a) { return a.ArenaCancellation(); },
                     +[](APIManager& a) {
                       return a.UpdateAvatar({}, 3);
                     }}) {
    MarkLog();
    // This text is not a readable bool, so finding it in the log shows that the answer is logged
    // as it came.
    Answer(200, "true-from-server");
    const std::size_t before = Seen().size();
    ASSERT_TRUE(Finish(start(*api)));
    EXPECT_EQ(Seen().size(), before + 1);
    const auto log = LogSinceMark();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
      return line.find("true-from-server") != std::string::npos;
    }));
  }
}

TEST_F(APIManagerTest, GetWorldTilesAsksAgainAtOnceUntilTheListIsNotEmpty) {
  // Answers are used up in order. An empty list, an empty body and null all lead to a new request,
  // so four fruitless rounds come before the list of two, which alone reaches the callback.
  Answer({PeerAnswer{200, "[]"}, PeerAnswer{200, ""}, PeerAnswer{200, "null"},
          PeerAnswer{200, "[]"}, PeerAnswer{200, R"([{"id":5},{"id":6}])"}});
  Sink sink;
  ASSERT_TRUE(Finish(api->GetWorldTiles(sink.Of<Ptr<WorldTileInfo>>())));
  EXPECT_EQ(sink.got, std::vector<std::string>{"list:2"});
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 5u);
  for (const auto& request : seen) EXPECT_EQ(request.target, Target("/world/getTiles"));
}

TEST_F(APIManagerTest, GetOnBossRegistrationAsksAgainWhileThereIsNoRecordButGetTileDoesNot) {
  // An answer of null and an empty body are both asked again here, and the third answer ends it:
  // three requests, one callback.
  Answer({PeerAnswer{200, "null"}, PeerAnswer{200, ""}, PeerAnswer{200, R"({"finished":true})"}});
  Sink sink;
  ASSERT_TRUE(Finish(api->GetOnBossRegistration(sink.Record<BattleRegRepoResponse>(), false, 3)));
  EXPECT_EQ(sink.got, std::vector<std::string>{"record"});
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& request : seen) {
    EXPECT_EQ(request.target, Target("/battle/getRegistration", "&isBoss=False&locationId=3"));
  }

  // The same Sink and peer go on, so the numbers add up: one request more makes 4, and the count
  // of callbacks stays at 1 because GetTile drops a null answer.
  Answer(200, "null");
  ASSERT_TRUE(Finish(api->GetTile(sink.Record<WorldTileInfo>(), 3)));
  EXPECT_EQ(Seen().size(), 4u);
  EXPECT_EQ(sink.got.size(), 1u);
}

TEST_F(APIManagerTest, ARepeatingOperationEndsWhenItsComponentGoes) {
  Answer(200, "[]");
  Sink sink;
  // Started by hand and not through Finish, since with this answer the routine goes on for as long
  // as its component lives.
  const engine::Coroutine routine =
      caller->StartCoroutine(api->GetWorldTiles(sink.Of<Ptr<WorldTileInfo>>()));
  ASSERT_TRUE(Frames([&] { return Seen().size() >= 3; }));
  engine::Object::Destroy(caller->gameObject());
  ASSERT_TRUE(Frames([&] { return routine.isDone(); }));
  const std::size_t sent = Seen().size();
  Step(10);
  // One more is allowed, since a request may have left before the routine ended and reached the
  // peer only after the count was taken. A routine still repeating would be expected to go past
  // that within ten frames.
  EXPECT_LE(Seen().size(), sent + 1);
  EXPECT_TRUE(sink.got.empty());
  EXPECT_EQ(api->http().Pending(), 0u);
}

TEST_F(APIManagerTest, APendingOperationEndsWithoutItsCallbackWhenItsComponentIsDestroyed) {
  // An answer without a value makes the peer hold the request until ReleaseHeld.
  Answer({std::nullopt});
  Sink sink;
  auto& screen = engine::GameObject::Create("Leaving").AddComponent<velmora_test::Caller>();
  const engine::Coroutine routine = screen.StartCoroutine(api->isInventoryFull(sink.Bool()));
  // Waits until the request has reached the peer; destroying the component earlier might test a
  // request that was not yet sent.
  ASSERT_TRUE(Frames([&] { return peer().HeldCount() == 1; }));
  engine::Object::Destroy(screen.gameObject());
  ASSERT_TRUE(Frames([&] { return routine.isDone(); }));
  EXPECT_EQ(api->http().Pending(), 0u);

  // The late answer comes after the request was given up, and ten frames give a stray callback
  // time to show.
  peer().ReleaseHeld({200, "true"});
  Step(10);
  EXPECT_TRUE(sink.got.empty());
}

TEST_F(APIManagerTest, OperationsInFlightTogetherCallBackInTheOrderTheirAnswersArrive) {
  // The first request waits at the peer; the one after it is answered at once.
  Answer({std::nullopt, PeerAnswer{200, "false"}});
  Sink sink;
  const engine::Coroutine first = caller->StartCoroutine(api->isInventoryFull(sink.Bool()));
  // The first request must have taken the held answer before the second starts, or the two could
  // swap answers.
  ASSERT_TRUE(Frames([&] { return peer().HeldCount() == 1; }));
  const engine::Coroutine second = caller->StartCoroutine(api->isInventoryFull(sink.Bool()));
  ASSERT_TRUE(Frames([&] { return second.isDone(); }));
  EXPECT_FALSE(first.isDone());
  EXPECT_EQ(sink.got, std::vector<std::string>{"false"});

  peer().ReleaseHeld({200, "true"});
  ASSERT_TRUE(Frames([&] { return first.isDone(); }));
  EXPECT_EQ(sink.got, (std::vector<std::string>{"false", "true"}));
}

TEST_F(APIManagerTest, AnAnswerLargerThanSixteenMebibytesIsRefused) {
  MarkLog();
  // 16777216 spaces and two brackets make 16777218 bytes, two over the limit. The text is a valid
  // empty list, so if it were read the Sink would hold "list:0"; that it holds nothing is due to
  // the size, not to bad JSON.
  Answer(200, "[" + std::string(16 * 1024 * 1024, ' ') + "]");
  Sink sink;
  ASSERT_TRUE(Finish(api->GetAllItem(sink.Of<Ptr<Item>>(), 1)));
  EXPECT_TRUE(sink.got.empty());
  const auto log = LogSinceMark();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find("GetAllItem failed") != std::string::npos &&
           line.find("larger than") != std::string::npos;
  }));
}

TEST_F(APIManagerTest, AnOperationStartedBeforeSignInSendsEmptySessionValues) {
  // The session values are taken away before the request is made. Both keys still have to be in
  // the address, with empty values, and the body, otherwise the account id, is empty too.
  state::FireAuth::VelmoraToken.reset();
  state::FireAuth::id.reset();
  Answer(200, "true");
  Sink sink;
  ASSERT_TRUE(Finish(api->RenewHPandMP(sink.Bool())));
  EXPECT_EQ(Seen().back().target, "/character/renew?token=&accountId=");
  EXPECT_EQ(Seen().back().body, "");
}

TEST_F(APIManagerTest, ANameWithAnyCharactersTravelsAsOneValue) {
  // These hold characters with a meaning in a query, or outside ASCII: a raw & would split the
  // value, # would end the query, and % would start an escape.
  const std::string names[] = {"a&name=b", "x=y", "Tom & Jerry?", "Лена#1", "100%"};
  for (const auto& name : names) {
    Answer(200, "{}");
    Sink sink;
    ASSERT_TRUE(Finish(api->FindPlayer(sink.Record<VelmoraCharacter>(), name)));
    const std::string target = Seen().back().target;
    const std::string prefix = Target("/chat/findPlayer", "&name=");
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix. It must hold before the rest is cut off as the value.
    ASSERT_EQ(target.rfind(prefix, 0), 0u) << target;
    const std::string value = target.substr(prefix.size());
    EXPECT_EQ(value.find_first_of("&=?# "), std::string::npos) << value;
    // The check above only rules out loose delimiters; this one shows that the value is the whole
    // name, encoded and not shortened.
    EXPECT_EQ(value, engine::net::PercentEncode(name));
  }
}

TEST_F(APIManagerTest, ReadyToBattleSendsTheBattleWithoutNullsAndIndented) {
  Answer(200, "true");
  Sink sink;
  ASSERT_TRUE(Finish(api->ReadyToBattle(SmallBattle(), sink.Bool())));
  const std::string body = Seen().back().body;
  // A line break is the sign of the indented form. The search for null works on the raw text, so
  // no value in SmallBattle may contain that word.
  EXPECT_NE(body.find('\n'), std::string::npos);
  EXPECT_EQ(body.find("null"), std::string::npos);
  const auto battle = Decode<Battle>(body);
  ASSERT_TRUE(battle);
  EXPECT_EQ(battle->id, "b1");
  EXPECT_EQ(battle->round, 2);
  EXPECT_NE(body.find("\"ONE_TO_ONE\""), std::string::npos);
}

TEST_F(APIManagerTest, TheCachedInventoryIsReplacedByTheInventoryOperations) {
  auto& screen = engine::GameObject::Create("InventoryController").AddComponent<InventoryScreen>();
  // The lambda holds a reference to the screen, so it must not run once the screen is gone.
  // Connecting with the screen as owner ties the two lifetimes, as the end of the test checks.
  api->inventoryReplaced.Connect(screen, [&screen] { ++screen.redraws; });

  Answer(200, R"([{"id":1},{"id":2}])");
  ASSERT_TRUE(Finish(api->GetInventory()));
  ASSERT_TRUE(state::InventoryController::inventory);
  EXPECT_EQ(state::InventoryController::inventory->size(), 2u);
  EXPECT_EQ(screen.redraws, 1);

  Answer(200, R"([{"id":3}])");
  ASSERT_TRUE(Finish(api->UpdateInventory(R"({"id":3})")));
  ASSERT_TRUE(state::InventoryController::inventory);
  EXPECT_EQ(state::InventoryController::inventory->at(0)->id, 3);

  Answer(500, "[]");
  ASSERT_TRUE(Finish(api->DeleteInventoryItem(R"({"id":3})")));
  ASSERT_TRUE(state::InventoryController::inventory);  // a failure changes nothing

  Answer(200, R"([{"id":4},{"id":5},{"id":6}])");
  ASSERT_TRUE(Finish(api->BuySellItem(R"({"id":4})", true)));
  ASSERT_TRUE(state::InventoryController::inventory);
  EXPECT_EQ(state::InventoryController::inventory->size(), 3u);

  Answer(200, "[{\"id\":");
  ASSERT_TRUE(Finish(api->GetInventory()));
  EXPECT_FALSE(state::InventoryController::inventory);  // cleared before decoding
  // Still 1 from the first GetInventory. The update and the purchase replaced the list without the
  // signal, and an answer that cannot be decoded empties it without one.
  EXPECT_EQ(screen.redraws, 1);

  // A screen that is gone hears nothing more.
  engine::Object::Destroy(&screen.gameObject());
  Step(1);
  Answer(200, R"([{"id":7}])");
  ASSERT_TRUE(Finish(api->GetInventory()));
  EXPECT_EQ(api->inventoryReplaced.ListenerCount(), 0u);
}

TEST_F(APIManagerTest, TheExploredCellsAreReplacedAndTheGivenFogRepaints) {
  int repaints = 0;
  const auto repaint = [&repaints] {
    ++repaints;
  };
  Answer(200, R"([{"x":1,"y":2,"z":0},{"x":-3,"y":4,"z":0}])");
  ASSERT_TRUE(Finish(api->GetWorldTilesFog(repaint)));
  ASSERT_TRUE(state::FogController::fogTiles);
  ASSERT_EQ(state::FogController::fogTiles->size(), 2u);
  EXPECT_EQ(state::FogController::fogTiles->at(1)->x, -3);
  EXPECT_EQ(state::FogController::fogTiles->at(1)->y, 4);
  EXPECT_EQ(repaints, 1);

  // A failure must leave the known cells as they were and must not repaint, so the size stays 2
  // and the count 1.
  Answer(500, "[]");
  ASSERT_TRUE(Finish(api->GetWorldTilesFog(repaint)));
  EXPECT_EQ(state::FogController::fogTiles->size(), 2u);
  EXPECT_EQ(repaints, 1);
}

}  // namespace

namespace {

TEST_F(APIManagerTest, CallersFindTheManagerOnTheHolderAndLoseItWithTheHolder) {
  EXPECT_EQ(APIManager::Find(), api);
  Answer({std::nullopt});
  Sink sink;
  const engine::Coroutine routine = caller->StartCoroutine(api->isInventoryFull(sink.Bool()));
  ASSERT_TRUE(Frames([&] { return peer().HeldCount() == 1; }));

  // The holder goes while the request waits at the peer, so the manager is gone before its answer
  // arrives.
  engine::Object::Destroy(api->gameObject());
  Step(1);
  EXPECT_EQ(APIManager::Find(), nullptr);
  peer().ReleaseHeld({200, "true"});
  Step(10);
  EXPECT_TRUE(sink.got.empty());
  // The waiting routine ends with its own component.
  engine::Object::Destroy(caller->gameObject());
  Step(1);
  EXPECT_TRUE(routine.isDone());
}

}  // namespace

namespace {

// Every row of the operation table (which the realm's router reads too) has an APIManager method
// whose request carries the row's method, path and query keys in the row's order.
TEST_F(APIManagerTest, EveryRowOfTheOperationTableIsSentAsTheRowSays) {
  const auto ops = Operations();
  // The two loops check both directions: this one that no protocol row lacks a case, the next that
  // no case lacks a row. A new operation must be added to both tables.
  for (const protocol::Operation& row : protocol::Operations()) {
    EXPECT_TRUE(
        std::any_of(ops.begin(), ops.end(), [&](const auto& c) { return c.name == row.name; }))
        << row.name << " has no APIManager method exercised here";
  }
  for (const auto& c : ops) {
    const protocol::Operation* expected = protocol::FindOperation(c.name);
    ASSERT_NE(expected, nullptr) << c.name;
    EXPECT_EQ(std::string(c.method), protocol::MethodName(expected->method)) << c.name;
    const std::string path = c.target.substr(0, c.target.find('?'));
    EXPECT_EQ(path, expected->path) << c.name;

    std::vector<std::string> keys;
    const std::string query = c.target.substr(c.target.find('?') + 1);
    // Cuts the query at each &: for token=T&accountId=A&tile=8 the keys are token, accountId and
    // tile. With no further & the end is clamped to the query's size, start becomes size + 1 and
    // the loop ends.
    for (std::size_t start = 0; start <= query.size();) {
      const std::size_t end = std::min(query.find('&', start), query.size());
      keys.push_back(query.substr(start, query.find('=', start) - start));
      start = end + 1;
    }
    // The session keys come first in the addresses and are not listed in the protocol's rows, so
    // they are added here. Comparing the vectors checks the order as well as the names.
    std::vector<std::string> expectedKeys = {"token", "accountId"};
    for (const auto& key : expected->query) expectedKeys.emplace_back(key.key);
    EXPECT_EQ(keys, expectedKeys) << c.name;
  }
}

}  // namespace
