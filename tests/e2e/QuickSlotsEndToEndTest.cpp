// Potions in battle end to end, headless through the driver against a spawned velmora-realm:
// a new hero buys healing draughts and an elixir with gold, drags a draught from the inventory's
// bag onto a quick slot, fights a monster until it is wounded, finds the draught on the battle
// bar's slot (and drags the elixir onto another slot and out again), taps the slot and sees its
// health grow in the pushed battle while the slot shows the cooldown counting down on the game
// clock; a tap during the cooldown drinks nothing.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "GameProcess.h"
#include "RealmAddresses.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;
using realm::testkit::RealmProcess;

constexpr const char* kEmail = "tilda@example.org";
constexpr const char* kPassword = "tilda-secret-7";
constexpr const char* kBar = "Canvas/QuickSlots/QuickSlotBar/";
constexpr int kDraught = 3001;     // Minor Healing Draught: +60 HP, 20 s, 15 gold
constexpr int kBearElixir = 3101;  // Elixir of the Bear, 60 gold

class QuickSlotsEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Settings() const {
    std::vector<std::string> s = RealmAddresses(realm);
    return s;
  }
  static bool Shown(GameProcess& game, const std::string& path) {
    return game.StepUntil([&] { return game.ShownNow(path); }, 1500);
  }
  static std::string Text(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"text","path":")" + path + R"("})");
    return d["ok"].GetBool() ? d["result"].GetString() : "";
  }
  static std::string Field(GameProcess& game, const std::string& path, const char* component,
                           const char* field) {
    auto d = game.Call(R"({"cmd":"get","path":")" + path + R"(","component":")" + component +
                       R"(","field":")" + field + R"("})");
    if (!d["ok"].GetBool()) return "";
    if (d["result"].IsString()) return d["result"].GetString();
    if (d["result"].IsInt()) return std::to_string(d["result"].GetInt());
    return "";
  }
  // My fighter in the held battle: {HP, maxHP}, or {-1, -1}.
  static std::pair<int, int> MyHealth(GameProcess& game) {
    auto d = game.Call(R"({"cmd":"state"})");
    const auto& b = d["result"]["battle"];
    const auto& c = d["result"]["character"];
    if (!b.IsObject() || !c.IsObject() || !c.HasMember("accountId") || !b.HasMember("firstTeam"))
      return {-1, -1};
    const auto& team = b["firstTeam"];
    const char* me = c["accountId"].GetString();
    if (!team.IsObject() || !team.HasMember(me)) return {-1, -1};
    return {team[me]["HP"].GetInt(), team[me]["maxHP"].GetInt()};
  }
  // The name of the item view held by the cell at `path` ("" when it holds none).
  static std::string ViewIn(GameProcess& game, const std::string& path) {
    auto tree = game.Call(R"({"cmd":"tree","path":")" + path + R"("})");
    if (!tree["ok"].GetBool() || !tree["result"].IsObject()) return "";
    const auto& root = tree["result"];
    if (!root.HasMember("children") || !root["children"].IsArray()) return "";
    for (const auto& child : root["children"].GetArray()) {
      const std::string name = child["name"].GetString();
      if (name != "Frame" && name != "Key") return name;
    }
    return "";
  }
  // The owned id of the nth item of a template in the cached bag (-1 when absent).
  static int IdOf(GameProcess& game, int templateId, int nth = 0) {
    auto d = game.Call(R"({"cmd":"state"})");
    const auto& items = d["result"]["inventory"];
    if (!items.IsArray()) return -1;
    for (const auto& it : items.GetArray())
      if (it.IsObject() && it.HasMember("base_item_id") &&
          it["base_item_id"].GetInt() == templateId && nth-- == 0)
        return it["id"].GetInt();
    return -1;
  }
  // Where the walk's pictures go (docs/images keeps copies).
  static fs::path Shots() {
    const fs::path shots = fs::path(VELMORA_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    return shots;
  }
  static std::string Pref(GameProcess& game, const char* key) {
    auto d = game.Call(std::string(R"({"cmd":"prefs","key":")") + key + "\"}");
    return d["ok"].GetBool() && d["result"].IsString() ? d["result"].GetString() : "";
  }
  std::string AccountId(GameProcess& game) {
    auto d = game.Call(R"({"cmd":"state"})");
    const auto& c = d["result"]["character"];
    return c.IsObject() && c.HasMember("accountId") && c["accountId"].IsString()
               ? c["accountId"].GetString()
               : "";
  }
  realm::testkit::HttpAnswer Admin(const std::string& target, const std::string& body) const {
    std::ifstream in(tmp.path() / "realm" / "admin.key");
    std::string key;
    std::getline(in, key);
    return realm::testkit::Http(realm.gamePort(), "POST", target, body,
                                {"X-Admin-Key: " + key, "Content-Type: application/json"});
  }
  // One round: the realm's timer chooses for the hero, the playback runs and the next round
  // opens (the ready button is back).
  void FightARound(GameProcess& game) {
    ASSERT_EQ(Admin("/realm-admin/clock", R"({"advance":31})").status, 200);
    ASSERT_EQ(game.Do(R"({"cmd":"advance","seconds":6})"), "");
    game.Do(R"({"cmd":"step","frames":20})");
    ASSERT_EQ(Admin("/realm-admin/clock", R"({"advance":16})").status, 200);
    ASSERT_TRUE(Shown(game, "Canvas/SkillPanel/ReadyButton"));
  }

  realm::testkit::TempDir tmp;
  RealmProcess realm{tmp.path() / "realm"};
};

TEST_F(QuickSlotsEndToEnd, ADraughtOnAQuickSlotHealsInBattleAndItsSlotShowsTheCooldown) {
  GameProcess game(tmp.path() / "game", Settings());
  for (const std::string& step :
       {std::string(R"({"cmd":"step","frames":2})"), Click("PopupCanvas/PrivacyPolicy/Accept"),
        Click("Canvas/Login/Register"), SetText("Canvas/RegistrationWindow/Email", kEmail),
        SetText("Canvas/RegistrationWindow/Password", kPassword),
        Click("Canvas/RegistrationWindow/Create")})
    ASSERT_EQ(game.Do(step), "") << step;
  ASSERT_EQ(game.WaitFor("text", "Registration success"), "");

  // Two draughts and an elixir bought with gold from the castle's quartermaster (vendor 1 sells
  // them), on a session of the test's own before the game signs in (a sign-in ends older sessions).
  const auto signIn = realm::testkit::Http(
      realm.cloudPort(), "POST", "/v1/accounts/signInWithPassword",
      std::string(R"({"email":")") + kEmail + R"(","password":")" + kPassword + "\"}",
      {"Content-Type: application/json"});
  ASSERT_EQ(signIn.status, 200) << signIn.body;
  rapidjson::Document user;
  user.Parse(signIn.body.c_str());
  ASSERT_TRUE(user.IsObject() && user.HasMember("uid") && user["uid"].IsString());
  const std::string account = user["uid"].GetString();
  const std::string auth = realm.Auth(account, kEmail);
  for (const int templateId : {kDraught, kDraught, kBearElixir}) {
    const std::string offer = R"({"id":)" + std::to_string(templateId) + R"(,"base_item_id":)" +
                              std::to_string(templateId) + R"(,"inventorycell":-1})";
    const auto bought =
        realm::testkit::Http(realm.gamePort(), "POST", "/vendor/buyItems" + auth + "&buy=True",
                             offer, {"Content-Type: application/json"});
    ASSERT_EQ(bought.status, 200) << bought.body;
  }
  for (const std::string& step :
       {SetText("Canvas/Login/Email", kEmail), SetText("Canvas/Login/Password", kPassword),
        Click("Canvas/Login/SignIn")})
    ASSERT_EQ(game.Do(step), "") << step;
  ASSERT_TRUE(game.ReachesScene("World"));
  ASSERT_TRUE(game.StepUntil([&] { return AccountId(game) == account; }));
  ASSERT_TRUE(Shown(game, "Canvas/RenameWindow"));
  ASSERT_EQ(game.Do(Click("Canvas/RenameWindow/Later")), "");

  // On the inventory screen the player drags a draught from the bag onto the second quick slot;
  // the row is remembered for the battle screen.
  ASSERT_EQ(game.Do(Click("Canvas/BottomBar/Inventory")), "");
  ASSERT_TRUE(game.ReachesScene("Inventory"));
  ASSERT_TRUE(game.StepUntil([&] { return IdOf(game, kDraught) > 0; }));
  const std::string draught = std::to_string(IdOf(game, kDraught));
  auto found = game.Call(R"({"cmd":"find","name":")" + draught + R"("})");
  ASSERT_TRUE(found["ok"].GetBool() && found["result"].IsArray() && !found["result"].Empty());
  const std::string inBag = found["result"][0]["path"].GetString();
  const std::string row = "Canvas/Panel/QuickSlots/QuickSlotRow/";
  ASSERT_TRUE(Shown(game, row + "Slot1"));
  ASSERT_TRUE(game.StepUntil([&] { return !game.ShownNow("Canvas/LoadingWindow"); }, 1500));
  ASSERT_EQ(game.Do(R"({"cmd":"drag","from":")" + inBag + R"(","to":")" + row + R"(Slot1"})"), "");
  ASSERT_TRUE(Shown(game, row + "Slot1/" + draught)) << "a linked copy on the inventory screen";
  EXPECT_TRUE(game.ShownNow(inBag)) << "the draught stays in the bag";
  game.Do(R"({"cmd":"step","frames":2})");
  EXPECT_EQ(Pref(game, "QuickSlots"), ",3001,,");
  game.Do(R"({"cmd":"screenshot","file":")" + (Shots() / "inventory-quick-slots.png").string() +
          "\"}");
  ASSERT_EQ(game.Do(Click("Canvas/Back")), "");
  ASSERT_TRUE(game.ReachesScene("World"));

  // A battle against a reed stalker; rounds until it has wounded the hero by more than a
  // draught heals.
  const auto formed = Admin("/realm-admin/battle/form",
                            R"({"first":[")" + account + R"("],"monsters":[2],"seed":4})");
  ASSERT_EQ(formed.status, 200) << formed.body;
  ASSERT_TRUE(game.ReachesScene("Battle"));
  ASSERT_TRUE(Shown(game, "Canvas/SkillPanel/ReadyButton"));
  for (int round = 0; round < 10 && MyHealth(game).first > MyHealth(game).second - 60; ++round) {
    FightARound(game);
    if (HasFatalFailure()) return;
  }
  const auto [hpBefore, maxHP] = MyHealth(game);
  ASSERT_LE(hpBefore, maxHP - 60) << "the stalker did not wound the hero enough";
  ASSERT_GT(hpBefore, 0);

  ASSERT_EQ(game.Do(Click(std::string(kBar) + "BagButton")), "");
  ASSERT_TRUE(Shown(game, std::string(kBar) + "BagPanel"));

  // The battle bar holds the draught where the inventory screen put it. The player drags the
  // elixir onto the first slot, and then that copy out of the bar again.
  ASSERT_TRUE(Shown(game, std::string(kBar) + "Slot1/" + draught));
  EXPECT_EQ(ViewIn(game, std::string(kBar) + "Slot0"), "");
  const std::string elixir = std::to_string(IdOf(game, kBearElixir));
  std::string elixirView;
  for (int cell = 0; cell < 10 && elixirView.empty(); ++cell) {
    const std::string path = std::string(kBar) + "BagPanel/Cell" + std::to_string(cell);
    if (ViewIn(game, path) == elixir) elixirView = path + "/" + elixir;
  }
  ASSERT_FALSE(elixirView.empty()) << "the elixir is in the bar's bag";
  ASSERT_EQ(game.Do(R"({"cmd":"drag","from":")" + elixirView + R"(","to":")" + kBar + R"(Slot0"})"),
            "");
  ASSERT_TRUE(Shown(game, std::string(kBar) + "Slot0/" + elixir)) << "a linked copy";
  EXPECT_TRUE(game.ShownNow(elixirView)) << "the elixir itself stays in the bag";
  ASSERT_EQ(game.Do(R"({"cmd":"drag","from":")" + std::string(kBar) + "Slot0/" + elixir +
                    R"(","to":"Canvas/Panel"})"),
            "");
  game.Do(R"({"cmd":"step","frames":4})");
  EXPECT_FALSE(game.ShownNow(std::string(kBar) + "Slot0/" + elixir)) << "dragged out: removed";
  ASSERT_EQ(game.Do(Click(std::string(kBar) + "BagButton")), "");  // the bag closes again

  // A tap drinks: the realm pushes the battle with more health and the slot cools down. The
  // draughts were bought one at a time, so each is a stack of its own: the slot takes the next
  // one when the first is used up, and the cooldown holds for both.
  ASSERT_EQ(game.Do(Click(std::string(kBar) + "Slot1/" + draught)), "");
  ASSERT_TRUE(game.StepPaced([&] { return MyHealth(game).first > hpBefore; }))
      << "the pushed battle shows the draught's health";
  EXPECT_EQ(MyHealth(game).first, hpBefore + 60);
  game.Do(R"({"cmd":"step","frames":2})");
  const std::string linked = ViewIn(game, std::string(kBar) + "Slot1");
  ASSERT_FALSE(linked.empty()) << "the slot holds the other draught";
  const std::string slot = std::string(kBar) + "Slot1/" + linked;
  EXPECT_TRUE(game.ShownNow(slot + "/Seconds"));
  EXPECT_EQ(Field(game, slot, "QuickItem", "myState"), "Cooldown");
  // The realm answers in real time while the game's clock runs on, so some of the 20 s may be
  // gone already.
  const int seconds = std::atoi(Text(game, slot + "/Seconds").c_str());
  EXPECT_TRUE(seconds > 5 && seconds <= 20) << seconds;
  EXPECT_EQ(Field(game, slot, "QuickItem", "myStack"), "1") << "one draught left";
  ASSERT_EQ(game.Do(Click(std::string(kBar) + "BagButton")), "");  // the bag, for the picture
  game.Do(R"({"cmd":"step","frames":2})");
  game.Do(R"({"cmd":"screenshot","file":")" + (Shots() / "battle-quick-slots.png").string() +
          "\"}");
  ASSERT_EQ(game.Do(Click(std::string(kBar) + "BagButton")), "");

  // A second tap during the cooldown drinks nothing.
  ASSERT_EQ(game.Do(R"({"cmd":"advance","seconds":5})"), "");
  const int later = std::atoi(Text(game, slot + "/Seconds").c_str());
  EXPECT_GE(seconds - later, 5) << "five seconds later";
  EXPECT_LE(seconds - later, 6) << "five seconds later";
  const int healed = MyHealth(game).first;
  ASSERT_EQ(game.Do(Click(slot)), "");
  game.Do(R"({"cmd":"step","frames":30})");
  EXPECT_EQ(Field(game, slot, "QuickItem", "myStack"), "1");
  EXPECT_EQ(MyHealth(game).first, healed);

  // The cooldown ends on the game clock; the slot is ready again.
  ASSERT_EQ(game.Do(R"({"cmd":"advance","seconds":)" + std::to_string(later + 1) + "}"), "");
  game.Do(R"({"cmd":"step","frames":2})");
  EXPECT_FALSE(game.ShownNow(slot + "/Seconds"));
  EXPECT_EQ(Field(game, slot, "QuickItem", "myState"), "Active");
}

}  // namespace
}  // namespace velmora_e2e
