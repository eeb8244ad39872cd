// Potions in battle end to end, headless through the driver against a spawned velmora-realm:
// a new hero buys healing draughts with gold, fights a monster until it is wounded, drags a
// draught from the bar's bag onto a quick slot (and another slot's copy out of the bar), taps
// the slot and sees its health grow in the pushed battle while the slot shows the cooldown
// counting down on the game clock; a tap during the cooldown drinks nothing.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <string>

#include "GameProcess.h"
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
constexpr int kDraught = 3001;  // Minor Healing Draught: +60 HP, 20 s, 15 gold

class QuickSlotsEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Settings() const {
    std::vector<std::string> s;
    for (const char* key : {"serverURL", "serverWS", "cloudURL", "certificatePin"})
      s.push_back(std::string(key) + "=" + realm.Field(key));
    return s;
  }
  static bool ShownNow(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"find","path":")" + path + R"("})");
    return d["ok"].GetBool() && d["result"].IsArray() && !d["result"].Empty() &&
           d["result"][0]["activeInHierarchy"].GetBool();
  }
  static bool Shown(GameProcess& game, const std::string& path) {
    return game.StepUntil([&] { return ShownNow(game, path); }, 1500);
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
  ASSERT_EQ(RegisterAndSignIn(game, kEmail, kPassword), "");
  ASSERT_TRUE(game.ReachesScene("World"));
  ASSERT_TRUE(game.StepUntil([&] { return !AccountId(game).empty(); }));
  const std::string account = AccountId(game);

  // Two draughts bought with gold from the castle's quartermaster (vendor 1 sells them).
  const std::string auth = realm.Auth(account, kEmail);
  for (int i = 0; i < 2; ++i) {
    const std::string offer =
        R"({"id":)" + std::to_string(kDraught) + R"(,"base_item_id":)" + std::to_string(kDraught) +
        R"(,"inventorycell":-1})";
    const auto bought = realm::testkit::Http(realm.gamePort(), "POST",
                                             "/vendor/buyItems" + auth + "&buy=True", offer,
                                             {"Content-Type: application/json"});
    ASSERT_EQ(bought.status, 200) << bought.body;
  }

  // A battle against a reed stalker; rounds until it has wounded the hero.
  const auto formed =
      Admin("/realm-admin/battle/form", R"({"first":[")" + account + R"("],"monsters":[2],"seed":4})");
  ASSERT_EQ(formed.status, 200) << formed.body;
  ASSERT_TRUE(game.ReachesScene("Battle"));
  ASSERT_TRUE(Shown(game, "Canvas/SkillPanel/ReadyButton"));
  for (int round = 0; round < 6 && MyHealth(game).first >= MyHealth(game).second; ++round) {
    FightARound(game);
    if (HasFatalFailure()) return;
  }
  const auto [hpBefore, maxHP] = MyHealth(game);
  ASSERT_LT(hpBefore, maxHP) << "the stalker never hit";
  ASSERT_GT(hpBefore, 0);

  // The bag of the bar lists the draughts (two in one view, as the bag holds them).
  ASSERT_EQ(game.Do(Click(std::string(kBar) + "BagButton")), "");
  ASSERT_TRUE(Shown(game, std::string(kBar) + "BagPanel"));
  auto d = game.Call(R"({"cmd":"find","path":")" + std::string(kBar) + R"(BagPanel/Cell0"})");
  ASSERT_TRUE(d["ok"].GetBool());
  auto tree = game.Call(R"({"cmd":"tree","path":")" + std::string(kBar) + R"(BagPanel/Cell0"})");
  ASSERT_TRUE(tree["ok"].GetBool());
  // The view in the first bag cell is named by the draught's item id.
  std::string itemId;
  const auto& root = tree["result"];
  if (root.IsObject() && root.HasMember("children") && root["children"].IsArray())
    for (const auto& child : root["children"].GetArray())
      if (child.HasMember("name") && std::string(child["name"].GetString()) != "Frame")
        itemId = child["name"].GetString();
  ASSERT_FALSE(itemId.empty()) << "no view in the bag's first cell";
  const std::string bagView = std::string(kBar) + "BagPanel/Cell0/" + itemId;

  // The slots start with the bag's potions in order; the player moves the draught to the second
  // slot and drags the first slot's copy out of the bar.
  ASSERT_TRUE(Shown(game, std::string(kBar) + "Slot0/" + itemId));
  ASSERT_EQ(game.Do(R"({"cmd":"drag","from":")" + bagView + R"(","to":")" + kBar + R"(Slot1"})"),
            "");
  ASSERT_TRUE(Shown(game, std::string(kBar) + "Slot1/" + itemId)) << "a linked copy";
  EXPECT_TRUE(ShownNow(game, bagView)) << "the draught itself stays in the bag";
  ASSERT_EQ(game.Do(R"({"cmd":"drag","from":")" + std::string(kBar) + "Slot0/" + itemId +
                    R"(","to":"Canvas/Panel"})"),
            "");
  game.Do(R"({"cmd":"step","frames":4})");
  EXPECT_FALSE(ShownNow(game, std::string(kBar) + "Slot0/" + itemId)) << "dragged out: removed";
  ASSERT_EQ(game.Do(Click(std::string(kBar) + "BagButton")), "");  // the bag closes again

  // A tap drinks: the realm pushes the battle with more health and the slot cools down.
  const std::string slot = std::string(kBar) + "Slot1/" + itemId;
  ASSERT_EQ(game.Do(Click(slot)), "");
  ASSERT_TRUE(game.StepUntil([&] { return MyHealth(game).first > hpBefore; }, 1500))
      << "the pushed battle shows the draught's health";
  EXPECT_EQ(MyHealth(game).first, std::min(maxHP, hpBefore + 60));
  ASSERT_TRUE(Shown(game, slot + "/Seconds"));
  EXPECT_EQ(Field(game, slot, "QuickItem", "myState"), "Cooldown");
  EXPECT_EQ(Text(game, slot + "/Seconds"), "20");
  const std::string count = Field(game, bagView, "StackItem", "defaultStack");
  EXPECT_EQ(count, "1") << "one draught left";
  game.Do(R"({"cmd":"screenshot","file":")" +
          (fs::path(VELMORA_SOURCE_DIR) / "docs/images/battle-quick-slots.png").string() + "\"}");

  // A second tap during the cooldown drinks nothing.
  ASSERT_EQ(game.Do(R"({"cmd":"advance","seconds":5})"), "");
  EXPECT_EQ(Text(game, slot + "/Seconds"), "15");
  const int healed = MyHealth(game).first;
  ASSERT_EQ(game.Do(Click(slot)), "");
  game.Do(R"({"cmd":"step","frames":30})");
  EXPECT_EQ(Field(game, bagView, "StackItem", "defaultStack"), "1");
  EXPECT_EQ(MyHealth(game).first, healed);

  // The cooldown ends on the game clock; the slot is ready again.
  ASSERT_EQ(game.Do(R"({"cmd":"advance","seconds":16})"), "");
  game.Do(R"({"cmd":"step","frames":2})");
  EXPECT_FALSE(ShownNow(game, slot + "/Seconds"));
  EXPECT_EQ(Field(game, slot, "QuickItem", "myState"), "Active");
}

}  // namespace
}  // namespace velmora_e2e
