// Chat, friends, party and mail end to end: two headless games through their drivers against a
// spawned velmora-realm. Rowan finds Brenna and asks her to be friends, she approves and both see
// each other online; Rowan invites her to a party, she accepts and each sees the other's marker
// on the world; a private and a party message arrive only in their channels, markup shows as
// typed; a letter sent with the admin command arrives, its item is taken once and it is deleted.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "GameProcess.h"
#include "RealmAddresses.h"
#include "engine/ui/RichText.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;
using realm::testkit::RealmProcess;

constexpr const char* kChat = "Canvas/Chat";
constexpr const char* kFriends = "Canvas/Chat/FriendList/Viewport/Content";

// A frame, so a window shown by the last answer is laid out before it is clicked.
std::string Frame() {
  return R"({"cmd":"step","frames":2})";
}

class SocialEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Settings(const std::string& who) const {
    std::vector<std::string> s = RealmAddresses(*realm_);
    s.push_back("cacheDir=" + (tmp.path() / who / "cache").string());
    return s;
  }
  static rapidjson::Document Find(GameProcess& game, const std::string& path) {
    return game.Call(R"({"cmd":"find","path":")" + path + R"("})");
  }
  static bool IsShown(GameProcess& game, const std::string& path) {
    auto d = Find(game, path);
    return d["ok"].GetBool() && d["result"].IsArray() && !d["result"].Empty() &&
           d["result"][0]["activeInHierarchy"].GetBool();
  }
  // Runs frames until the object is shown (realm answers take real time, the friend list
  // refreshes every 10 s of game time).
  static bool Shown(GameProcess& game, const std::string& path, int rounds = 1500) {
    return game.StepUntil([&] { return IsShown(game, path); }, rounds, 4);
  }
  static std::string Text(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"text","path":")" + path + R"("})");
    return d["ok"].GetBool() ? d["result"].GetString() : "";
  }
  static bool ReachesScene(GameProcess& game, const std::string& scene) {
    return game.ReachesScene(scene);
  }
  // The paths of an object's children.
  static std::vector<std::string> Children(GameProcess& game, const std::string& path) {
    std::vector<std::string> out;
    auto d = game.Call(R"({"cmd":"tree","path":")" + path + R"("})");
    if (!d["ok"].GetBool() || !d["result"].IsObject() || !d["result"].HasMember("children"))
      return out;
    const auto& children = d["result"]["children"];
    for (rapidjson::SizeType i = 0; i < children.Size(); ++i)
      out.push_back(children[i]["path"].GetString());
    return out;
  }
  // The texts of the lines of a chat channel.
  static std::vector<std::string> Lines(GameProcess& game, const std::string& channel) {
    std::vector<std::string> out;
    for (const auto& line : Children(game, std::string(kChat) + "/Messages/Viewport/" + channel))
      out.push_back(Text(game, line + "/MessageText"));
    return out;
  }
  static bool HasLine(GameProcess& game, const std::string& channel, const std::string& text) {
    return game.StepUntil(
        [&] {
          for (const auto& l : Lines(game, channel))
            if (engine::ui::StripMarkup(l) == text) return true;
          return false;
        },
        1500);
  }
  static std::string Account(GameProcess& game) {
    auto state = game.Call(R"({"cmd":"state"})");
    return state["result"]["character"]["accountId"].GetString();
  }
  void Screenshot(GameProcess& game, const std::string& name) {
    const fs::path shots = fs::path(VELMORA_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    game.Do(R"({"cmd":"screenshot","file":")" + (shots / name).string() + R"("})");
  }
  // Registers and signs in, then puts the naming off; the game stands on the world.
  void Enter(GameProcess& game, const std::string& email) {
    ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
    ASSERT_EQ(game.Do(Click("PopupCanvas/PrivacyPolicy/Accept")), "");
    ASSERT_EQ(game.Do(Click("Canvas/Login/Register")), "");
    ASSERT_EQ(game.Do(SetText("Canvas/RegistrationWindow/Email", email)), "");
    ASSERT_EQ(game.Do(SetText("Canvas/RegistrationWindow/Password", "secret-pass-7")), "");
    ASSERT_EQ(game.Do(Click("Canvas/RegistrationWindow/Create")), "");
    ASSERT_EQ(game.WaitFor("text", "Registration success"), "");
    ASSERT_EQ(game.Do(SetText("Canvas/Login/Email", email)), "");
    ASSERT_EQ(game.Do(SetText("Canvas/Login/Password", "secret-pass-7")), "");
    ASSERT_EQ(game.Do(Click("Canvas/Login/SignIn")), "");
    ASSERT_TRUE(ReachesScene(game, "World"));
    ASSERT_TRUE(Shown(game, "Canvas/RenameWindow"));
    ASSERT_EQ(game.Do(Click("Canvas/RenameWindow/Later")), "");
  }
  // Names the hero in the realm's database (naming is another screen's work).
  void Name(const std::string& accountId, const std::string& name) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((tmp.path() / "realm" / "realm.db").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE game_heroes SET name = ? WHERE account_id = ?", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, accountId.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  int Admin(const std::string& args) {
    const std::string line = std::string(VELMORA_BINARY_DIR) +
                             "/realm/velmora-realm admin --data-dir '" +
                             (tmp.path() / "realm").string() + "' " + args + " > /dev/null";
    return std::system(line.c_str());
  }

  realm::testkit::TempDir tmp;
  std::unique_ptr<RealmProcess> realm_ = std::make_unique<RealmProcess>(tmp.path() / "realm");
};

TEST_F(SocialEndToEnd, FriendsPartyChannelsAndMail) {
  GameProcess rowan(tmp.path() / "rowan", Settings("rowan"));
  GameProcess brenna(tmp.path() / "brenna", Settings("brenna"));
  Enter(rowan, "rowan@example.org");
  Enter(brenna, "brenna@example.org");
  const std::string rowanId = Account(rowan), brennaId = Account(brenna);
  Name(rowanId, "Rowan");
  Name(brennaId, "Brenna");

  // Rowan finds Brenna and asks her to be friends.
  ASSERT_EQ(rowan.Do(Click("Canvas/Social/Friends")), "");
  ASSERT_TRUE(ReachesScene(rowan, "Chat"));
  ASSERT_EQ(rowan.Do(SetText("Canvas/Chat/Search", "brenna")), "");
  ASSERT_EQ(rowan.Do(Click("Canvas/Chat/Find")), "");
  ASSERT_TRUE(Shown(rowan, "Canvas/NewFriendWindow/Foundet/AddButton"));
  EXPECT_EQ(Text(rowan, "Canvas/NewFriendWindow/Foundet/Name"), "Brenna");
  EXPECT_EQ(Text(rowan, "Canvas/NewFriendWindow/Foundet/Level"), "Level: 1");
  ASSERT_EQ(rowan.Do(Click("Canvas/NewFriendWindow/Foundet/AddButton")), "");
  const std::string rowanEntry = std::string(kFriends) + "/FriendEntry(Clone)";
  ASSERT_TRUE(Shown(rowan, rowanEntry + "/WaitForApproval"));

  // Brenna opens her friends and approves; both see each other online.
  ASSERT_EQ(brenna.Do(Click("Canvas/Social/Friends")), "");
  ASSERT_TRUE(ReachesScene(brenna, "Chat"));
  const std::string brennaEntry = std::string(kFriends) + "/FriendEntry(Clone)";
  ASSERT_TRUE(Shown(brenna, brennaEntry + "/Request/Approve"));
  EXPECT_EQ(Text(brenna, brennaEntry + "/Name"), "Rowan");
  ASSERT_EQ(brenna.Do(Click(brennaEntry + "/Request/Approve")), "");
  EXPECT_TRUE(Shown(brenna, brennaEntry + "/Online/On"));
  EXPECT_TRUE(Shown(rowan, rowanEntry + "/Online/On")) << "the next refresh shows her online";
  Screenshot(rowan, "social-friends.png");

  // Rowan invites Brenna to a party; she accepts in the invitation window.
  ASSERT_TRUE(Shown(rowan, rowanEntry + "/Friend/Invite"));
  ASSERT_EQ(rowan.Do(Click(rowanEntry + "/Friend/Invite")), "");
  ASSERT_TRUE(Shown(rowan, "Canvas/ConfirmationWindow"));
  EXPECT_EQ(Text(rowan, "Canvas/ConfirmationWindow/Message"),
            "Do you want to invite friend to party ?");
  ASSERT_EQ(rowan.Do(Click("Canvas/ConfirmationWindow/Yes")), "");
  ASSERT_TRUE(Shown(brenna, "ResourceManger(Clone)/Canvas/PartyWindow"));
  EXPECT_EQ(Text(brenna, "ResourceManger(Clone)/Canvas/PartyWindow/Message"),
            "Rowan invited you to the party");
  Screenshot(brenna, "social-party-invite.png");
  ASSERT_EQ(brenna.Do(Frame()), "");
  ASSERT_EQ(brenna.Do(Click("ResourceManger(Clone)/Canvas/PartyWindow/Accept")), "");
  for (GameProcess* g : {&rowan, &brenna})
    ASSERT_TRUE(Shown(*g, "Canvas/Chat/PartyList/Viewport/Content/PartyEntry(Clone)"));
  const bool joined = brenna.StepUntil(
      [&] {
        auto state = brenna.Call(R"({"cmd":"state"})");
        const auto& party = state["result"]["Party"];
        return party.IsObject() && party["partyMembers"].IsObject() &&
               party["partyMembers"].HasMember(brennaId.c_str()) &&
               party["partyMembers"][brennaId.c_str()]["accepted"].GetBool();
      },
      1500, 4);
  ASSERT_TRUE(joined);

  // A private message to Brenna: on her side it raises the badge of Rowan's entry; opening the
  // conversation shows it; it is not in the general channel. A party message reaches both.
  ASSERT_EQ(rowan.Do(Click(rowanEntry)), "");  // opens the conversation with Brenna
  ASSERT_EQ(rowan.Do(SetText("Canvas/Chat/Input", "just us two")), "");
  ASSERT_EQ(rowan.Do(Click("Canvas/Chat/Send")), "");
  EXPECT_TRUE(HasLine(rowan, "Private", "just us two"));
  ASSERT_TRUE(Shown(brenna, brennaEntry + "/Badge"));
  EXPECT_EQ(Text(brenna, brennaEntry + "/Badge/Count"), "1");
  ASSERT_EQ(brenna.Do(Click(brennaEntry)), "");
  EXPECT_TRUE(HasLine(brenna, "Private", "just us two"));
  ASSERT_EQ(brenna.Do(Click("Canvas/Chat/Tabs/PARTY")), "");
  ASSERT_EQ(brenna.Do(SetText("Canvas/Chat/Input", "to the party")), "");
  ASSERT_EQ(brenna.Do(Click("Canvas/Chat/Send")), "");
  ASSERT_EQ(rowan.Do(Click("Canvas/Chat/Tabs/PARTY")), "");
  EXPECT_TRUE(HasLine(rowan, "Party", "to the party"));
  EXPECT_TRUE(HasLine(brenna, "Party", "to the party"));
  // Markup typed by a player shows as typed.
  ASSERT_EQ(rowan.Do(Click("Canvas/Chat/Tabs/GENERAL")), "");
  ASSERT_EQ(rowan.Do(SetText("Canvas/Chat/Input", "<color=red>x</color>")), "");
  ASSERT_EQ(rowan.Do(Click("Canvas/Chat/Send")), "");
  ASSERT_EQ(brenna.Do(Click("Canvas/Chat/Tabs/GENERAL")), "");
  EXPECT_TRUE(HasLine(brenna, "General", "<color=red>x</color>"));
  for (const auto& l : Lines(brenna, "General"))
    EXPECT_NE(engine::ui::StripMarkup(l), "just us two");
  for (const auto& l : Lines(rowan, "Party")) EXPECT_NE(engine::ui::StripMarkup(l), "just us two");
  Screenshot(brenna, "social-chat.png");

  // Back on the world each sees the other's marker.
  for (GameProcess* g : {&rowan, &brenna}) {
    ASSERT_EQ(g->Do(Click("Canvas/Chat/Back")), "");
    ASSERT_TRUE(ReachesScene(*g, "World"));
  }
  for (GameProcess* g : {&rowan, &brenna}) {
    EXPECT_TRUE(
        g->StepUntil([&] { return !Children(*g, "Canvas/PartyMarkers").empty(); }, 1500, 4));
  }
  Screenshot(rowan, "social-world-party.png");

  // A letter from the admin command with a blade; Rowan takes it once and deletes the letter.
  ASSERT_EQ(Admin("mail " + rowanId +
                  " 'A gift' 'From the smith' ' [{\"type\":\"ITEM\",\"item\":1001}]'"),
            0);
  ASSERT_EQ(rowan.Do(Click("Canvas/Social/Mail")), "");
  ASSERT_TRUE(ReachesScene(rowan, "Email"));
  const std::string list = "Canvas/Email/Letters/Viewport/Content";
  ASSERT_TRUE(Shown(rowan, list + "/EmailEntry(Clone)"));
  EXPECT_EQ(Text(rowan, list + "/EmailEntry(Clone)/Title"), "A gift");
  ASSERT_EQ(rowan.Do(Click(list + "/EmailEntry(Clone)")), "");
  ASSERT_TRUE(Shown(rowan, "Canvas/Email/LetterBody/Rewards/EmailReward(Clone)"));
  EXPECT_EQ(Text(rowan, "Canvas/Email/LetterBody/Message"), "From the smith");
  Screenshot(rowan, "social-mail.png");
  ASSERT_EQ(rowan.Do(Click("Canvas/Email/LetterBody/Rewards/EmailReward(Clone)")), "");
  EXPECT_TRUE(rowan.StepUntil(
      [&] { return !IsShown(rowan, "Canvas/Email/LetterBody/Rewards/EmailReward(Clone)"); }, 1500,
      4));
  // Reopened, the letter has nothing left to take.
  ASSERT_EQ(rowan.Do(Click("Canvas/Email/Back")), "");
  ASSERT_TRUE(ReachesScene(rowan, "World"));
  ASSERT_EQ(rowan.Do(Click("Canvas/Social/Mail")), "");
  ASSERT_TRUE(ReachesScene(rowan, "Email"));
  ASSERT_TRUE(Shown(rowan, list + "/EmailEntry(Clone)"));
  ASSERT_EQ(rowan.Do(Click(list + "/EmailEntry(Clone)")), "");
  rowan.Do(R"({"cmd":"step","frames":4})");
  EXPECT_FALSE(IsShown(rowan, "Canvas/Email/LetterBody/Rewards/EmailReward(Clone)"));
  ASSERT_EQ(rowan.Do(Click(list + "/EmailEntry(Clone)/Delete")), "");
  // The welcome letter is left.
  EXPECT_TRUE(rowan.StepUntil([&] { return Children(rowan, list).size() == 1; }, 1500, 4));
}

}  // namespace
}  // namespace velmora_e2e
