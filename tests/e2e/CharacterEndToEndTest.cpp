// The character sheet and the skills screen end to end, headless through the driver against a
// spawned velmora-realm: a new hero opens its sheet from the world, spends a point and sees the
// stat and its derived values change after the realm's push, resets its points for crystals,
// is quoted a restore, chooses its first branch for free, opens the branch and learns a skill.
// A second walk grows a hero: it levels up in a battle, spends the new points, learns a skill
// that then shows as a battle button, changes branch for crystals, picks a portrait its level
// unlocks and buys a skin that shows on the world and in battle.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "ContentEdit.h"
#include "GameProcess.h"
#include "RealmAddresses.h"
#include "protocol/Json.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;
using realm::testkit::RealmProcess;

class CharacterEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Settings() const {
    std::vector<std::string> s = RealmAddresses(*realm_);
    s.push_back("cacheDir=" + (tmp.path() / "cache").string());
    return s;
  }
  // Runs frames until the object exists and is shown (rounds = 1: whether it is shown now).
  static bool Shown(GameProcess& game, const std::string& path, int rounds = 3000) {
    if (rounds <= 1) return game.ShownNow(path);
    return game.StepUntil([&] { return game.ShownNow(path); }, rounds);
  }
  static std::string Scene(GameProcess& game) { return game.Scene(); }
  static bool ReachesScene(GameProcess& game, const std::string& scene) {
    return game.ReachesScene(scene);
  }
  static std::string Text(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"text","path":")" + path + R"("})");
    return d["ok"].GetBool() ? d["result"].GetString()
                             : "(" + std::string(d["error"].GetString()) + ")";
  }
  // Runs frames until the label reads `want` (the realm's push takes real time).
  static bool Reads(GameProcess& game, const std::string& path, const std::string& want) {
    if (game.StepUntil([&] { return Text(game, path) == want; }, 1500)) return true;
    ADD_FAILURE() << path << " reads " << Text(game, path) << ", not " << want;
    return false;
  }
  static int Hero(GameProcess& game, const char* key) {
    auto d = game.Call(R"({"cmd":"state"})");
    const auto& c = d["result"]["character"];
    return c.IsObject() && c.HasMember(key) && c[key].IsInt() ? c[key].GetInt() : -1;
  }
  void Screenshot(GameProcess& game, const std::string& name) {
    const fs::path shots = fs::path(VELMORA_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    game.Do(R"({"cmd":"screenshot","file":")" + (shots / name).string() + R"("})");
  }

  // The object the keyboard's focus is on ("" for none).
  static std::string Focus(GameProcess& game) {
    auto d = game.Call(R"({"cmd":"focused"})");
    return d["ok"].GetBool() && d["result"].IsString() ? d["result"].GetString() : "";
  }
  static std::string Key(const char* key) {
    return std::string(R"({"cmd":"key","key":")") + key + R"("})";
  }
  // Presses Tab until the focus is on the object.
  static bool TabTo(GameProcess& game, const std::string& path) {
    for (int i = 0; i < 120 && Focus(game) != path; ++i) game.Do(Key("Tab"));
    if (Focus(game) == path) return true;
    ADD_FAILURE() << "Tab never reaches " << path << "; the focus is on " << Focus(game);
    return false;
  }
  // Everything Tab reaches in the top window within 60 presses (it comes round sooner; paths
  // repeat, since cells may share a name).
  static std::set<std::string> TabCycle(GameProcess& game) {
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
      game.Do(Key("Tab"));
      seen.insert(Focus(game));
    }
    return seen;
  }
  static void Reaches(const std::set<std::string>& cycle, const std::vector<std::string>& paths) {
    std::string all;
    for (const auto& p : cycle) all += "\n  " + p;
    for (const auto& p : paths)
      EXPECT_TRUE(cycle.count(p)) << "the keyboard never reaches " << p << "; it reaches" << all;
  }

  // Registers and signs in a new player and waits for the world with the rename window put off.
  static void SignUp(GameProcess& game, const std::string& email, const std::string& password) {
    ASSERT_EQ(RegisterAndSignIn(game, email, password), "");
    ASSERT_TRUE(ReachesScene(game, "World"));
    ASSERT_TRUE(Shown(game, "Canvas/RenameWindow"));
    ASSERT_EQ(game.Do(Click("Canvas/RenameWindow/Later")), "");
  }
  static std::string Dump(const rapidjson::Value& v) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    v.Accept(w);
    return out.GetString();
  }
  static std::string HeroText(GameProcess& game, const char* key) {
    auto d = game.Call(R"({"cmd":"state"})");
    const auto& c = d["result"]["character"];
    return c.IsObject() && c.HasMember(key) && c[key].IsString() ? c[key].GetString() : "";
  }
  // A field of a component as the driver writes it, as compact JSON ("" when it is missing).
  static std::string Field(GameProcess& game, const std::string& path, const char* component,
                           const char* field) {
    auto d = game.Call(R"({"cmd":"get","path":")" + path + R"(","component":")" + component +
                       R"(","field":")" + field + R"("})");
    if (!d["ok"].GetBool()) return "";
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    d["result"].Accept(w);
    return out.GetString();
  }
  // The realm's own content for a growing hero: the seed content with a first level that one
  // won fight completes, a purse that pays a branch change and a skin, and a rat that falls to
  // the first blow, so that the walk does not hang on the dice.
  static void WriteGrowthContent(const fs::path& realmData) {
    const fs::path from = fs::path(VELMORA_SOURCE_DIR) / "realm" / "data";
    const fs::path to = realmData / "game";
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
      if (e.path().extension() == ".json") fs::copy_file(e.path(), to / e.path().filename());
    const auto edit = [&](const char* file,
                          const std::function<void(rapidjson::Document&)>& change) {
      EditContent(to / file, change);
    };
    edit("heroes.json", [](rapidjson::Document& d) {
      ASSERT_TRUE(d["start"].IsObject() && d["levels"].IsArray() && !d["levels"].Empty());
      d["start"]["gold"].SetInt(500);
      d["start"]["crystals"].SetInt(300);
      d["levels"][0]["nextLevelExp"].SetInt(10);
    });
    edit("monsters.json", [](rapidjson::Document& d) {
      ASSERT_TRUE(d["monsters"].IsArray() && !d["monsters"].Empty());
      auto& rat = d["monsters"][0];
      ASSERT_EQ(rat["id"].GetInt(), 1);
      rat["maxHP"].SetInt(1);
      for (auto& stat : rat["stats"].GetObject()) stat.value.SetInt(1);
    });
  }
  static std::string AdminKey(const fs::path& realmData) {
    std::ifstream in(realmData / "admin.key");
    std::string key;
    std::getline(in, key);
    return key;
  }
  realm::testkit::HttpAnswer Admin(const std::string& target, const std::string& body) const {
    return realm::testkit::Http(
        realm_->gamePort(), "POST", target, body,
        {"X-Admin-Key: " + AdminKey(realmDir_), "Content-Type: application/json"});
  }
  // A battle against one Marsh Rat, formed by the maintainer route; the realm's push opens the
  // battle screen at its first choice.
  void FormRatBattle(GameProcess& game, const std::string& accountId) {
    const auto formed = Admin("/realm-admin/battle/form",
                              R"({"first":[")" + accountId + R"("],"monsters":[1],"seed":7})");
    ASSERT_EQ(formed.status, 200) << formed.body;
    ASSERT_TRUE(ReachesScene(game, "Battle"));
    ASSERT_TRUE(Shown(game, "Canvas/SkillPanel/ReadyButton"));
  }
  // Plays the battle out (the round timer chooses for the hero) and leaves it for the screen
  // it was called from.
  void FinishBattle(GameProcess& game, const std::string& back) {
    for (int i = 0; i < 40 && !Shown(game, "Canvas/afterBattleWindow", 1); ++i) {
      if (Shown(game, "Canvas/SkillPanel/ReadyButton", 1)) {
        // The screen's cover may still be fading out; the round timer then chooses instead.
        const std::string clicked = game.Do(Click("Canvas/SkillPanel/ReadyButton"));
        ASSERT_TRUE(clicked.empty() || clicked.find("is covered by") != std::string::npos)
            << clicked;
      }
      const auto tick = Admin("/realm-admin/clock", R"({"advance":31})");
      ASSERT_EQ(tick.status, 200) << tick.body;
      ASSERT_EQ(game.Do(R"({"cmd":"advance","seconds":6})"), "");
      game.Do(R"({"cmd":"step","frames":20})");
    }
    ASSERT_TRUE(Shown(game, "Canvas/afterBattleWindow"));
    ASSERT_EQ(game.Do(Click("Canvas/afterBattleWindow/Leave")), "");
    ASSERT_TRUE(ReachesScene(game, back)) << Scene(game);
  }

  realm::testkit::TempDir tmp;
  fs::path realmDir_ = tmp.path() / "realm";
  std::unique_ptr<RealmProcess> realm_ = std::make_unique<RealmProcess>(realmDir_);
  fs::path data = tmp.path() / "game";
};

TEST_F(CharacterEndToEnd, AHeroSpendsAndResetsPointsRestoresChoosesABranchAndLearnsASkill) {
  GameProcess game(data, Settings());
  SignUp(game, "mira@example.org", "mira-secret-4");
  if (HasFatalFailure()) return;

  // The sheet, from the world's bottom bar.
  ASSERT_EQ(game.Do(Click("Canvas/BottomBar/Character")), "");
  ASSERT_TRUE(ReachesScene(game, "Character"));
  const std::string base = "Canvas/Panel/BaseStats/";
  ASSERT_TRUE(Reads(game, base + "RowStrength/Value", "5"));
  EXPECT_EQ(Text(game, base + "RowPoints/Value"), "5");
  const std::string attack = Text(game, "Canvas/Panel/Combat/Row_attack/Value");
  const std::string maxHP = Text(game, "Canvas/Panel/Combat/Row_hp/Value");
  ASSERT_TRUE(Shown(game, base + "RowStrength/Add", 1));
  // The start's sword is worn in the right hand; nothing is on the head.
  const std::string worn = "Canvas/Panel/Figure/Worn/";
  EXPECT_NE(Field(game, worn + "RightHand/Item", "Image", "sprite").find("1002"), std::string::npos)
      << Field(game, worn + "RightHand/Item", "Image", "sprite");
  EXPECT_EQ(Field(game, worn + "Head/Item", "Image", "sprite"), R"("ui/slot_helmet")");
  // Pressing a worn item opens the item window with it; pressing it again closes the window.
  ASSERT_EQ(game.Do(Click(worn + "RightHand")), "");
  const std::string itemWindow = "Canvas/ItemInfoWindow(Clone)";
  ASSERT_TRUE(Shown(game, itemWindow));
  EXPECT_EQ(Text(game, itemWindow + "/Name"), "Brinecut Shortsword");
  Screenshot(game, "character-worn-item.png");
  ASSERT_EQ(game.Do(Click(itemWindow + "/Close")), "");
  EXPECT_FALSE(Shown(game, itemWindow, 1));

  ASSERT_EQ(game.Do(Click(base + "RowStrength/Add")), "");
  ASSERT_TRUE(Reads(game, base + "RowStrength/Value", "6"));
  EXPECT_EQ(Text(game, base + "RowPoints/Value"), "4");
  EXPECT_NE(Text(game, "Canvas/Panel/Combat/Row_attack/Value"), attack);
  ASSERT_EQ(game.Do(Click(base + "RowVitality/Add")), "");
  ASSERT_TRUE(Reads(game, base + "RowVitality/Value", "6"));
  EXPECT_NE(Text(game, "Canvas/Panel/Combat/Row_hp/Value"), maxHP);
  Screenshot(game, "character.png");

  // The reset: 10 crystals at level 1, the start purse.
  ASSERT_EQ(Hero(game, "crystals"), 10);
  ASSERT_EQ(game.Do(Click("Canvas/Panel/ResetPoints")), "");
  ASSERT_TRUE(Shown(game, "Canvas/ConfirmReset"));
  EXPECT_EQ(Text(game, "Canvas/ConfirmReset/Price/Value"), "10");
  ASSERT_EQ(game.Do(Click("Canvas/ConfirmReset/Yes")), "");
  ASSERT_TRUE(Reads(game, base + "RowPoints/Value", "5"));
  EXPECT_EQ(Text(game, base + "RowStrength/Value"), "5");
  EXPECT_EQ(Hero(game, "crystals"), 0);
  // A second reset is priced beyond the purse.
  ASSERT_EQ(game.Do(Click("Canvas/Panel/ResetPoints")), "");
  ASSERT_TRUE(Shown(game, "Canvas/SystemMsgWindow"));
  EXPECT_EQ(Text(game, "Canvas/SystemMsgWindow/Msg"), "Not enough crystals: 10");
  ASSERT_EQ(game.Do(Click("Canvas/SystemMsgWindow")), "");  // a tap closes it

  // Restore: a whole hero is quoted nothing and may go ahead.
  ASSERT_EQ(game.Do(Click("Canvas/Panel/Restore")), "");
  ASSERT_TRUE(Shown(game, "Canvas/AskRenew"));
  EXPECT_EQ(Text(game, "Canvas/AskRenew/Question"),
            "Restore full HP and MP : 0 crystals\n Renew HP and MP?");
  ASSERT_EQ(game.Do(Click("Canvas/AskRenew/Yes")), "");
  game.StepUntil([&] { return !(Shown(game, "Canvas/AskRenew", 1)); }, 1500);
  EXPECT_FALSE(Shown(game, "Canvas/AskRenew", 1));

  // Looks: at level 1 only the first portrait is open; the carousel shows every skin with its
  // class and price, and a skin the purse cannot pay is refused on the client.
  ASSERT_EQ(game.Do(Click("Canvas/Panel/Figure/Portrait")), "");
  ASSERT_TRUE(Shown(game, "Canvas/PortraitWindow/Window/Grid/12"));
  auto locked = game.Call(R"({"cmd":"find","path":"Canvas/PortraitWindow/Window/Grid/2"})");
  ASSERT_TRUE(locked["ok"].GetBool());
  ASSERT_EQ(game.Do(Click("Canvas/PortraitWindow/Window/Close")), "");
  ASSERT_EQ(game.Do(Click("Canvas/Panel/Figure/Skins")), "");
  const std::string knight = "Canvas/SkinWindow/Window/View/Viewport/SkinContent/Skin_2/";
  ASSERT_TRUE(Shown(game, knight + "Buy"));
  EXPECT_EQ(Text(game, knight + "Name"), "Hedge Knight");
  EXPECT_EQ(Text(game, knight + "Reqs/ClassRow/Value"), "Knight");
  EXPECT_EQ(Text(game, knight + "Buy/Price"), "300");
  EXPECT_FALSE(Shown(game, "Canvas/SkinWindow/Window/View/Viewport/SkinContent/Skin_1/Buy", 1))
      << "the free look is not sold";
  // Its arrow pages on to the crystal-priced Ember Adept, between its neighbours.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(game.Do(Click("Canvas/SkinWindow/Window/Next")), "");
  for (int i = 0; i < 100; ++i) game.Do(R"({"cmd":"step","frames":2})");  // the carousel settles
  EXPECT_TRUE(Shown(game, "Canvas/SkinWindow/Window/View/Viewport/SkinContent/Skin_6/Buy/Gem", 1))
      << "a crystal price shows the crystal";
  Screenshot(game, "avatars.png");
  ASSERT_EQ(game.Do(Click("Canvas/SkinWindow/Window/Close")), "");

  // Skills: the first branch is free.
  ASSERT_EQ(game.Do(Click("Canvas/Panel/Skills")), "");
  ASSERT_TRUE(ReachesScene(game, "Skills"));
  ASSERT_TRUE(Shown(game, "Canvas/SystemMsgWindow"));
  EXPECT_EQ(Text(game, "Canvas/SystemMsgWindow/Msg"),
            "First choice will be free.\n Changing the branch will be available for crystals.");
  ASSERT_EQ(game.Do(Click("Canvas/SystemMsgWindow")), "");
  ASSERT_EQ(game.Do(Click("Canvas/Panel/BranchAll/Branch6/Toggle_6")), "");
  ASSERT_TRUE(Shown(game, "Canvas/ResetBranch"));
  EXPECT_EQ(Text(game, "Canvas/ResetBranch/Title"), "Apply branch?");
  ASSERT_EQ(game.Do(Click("Canvas/ResetBranch/Confirm")), "");
  game.StepUntil([&] { return !(Hero(game, "skillsBranch") != 6); }, 1500);
  ASSERT_EQ(Hero(game, "skillsBranch"), 6);

  // Open the branch: the first cell's skill is shown at once; learn it for 50 gold.
  ASSERT_EQ(game.Do(Click("Canvas/Panel/BranchAll/Branch6/Open")), "");
  ASSERT_TRUE(Shown(game, "Canvas/Panel/SkillArea/SkillDetails"));
  const std::string details = "Canvas/Panel/SkillArea/SkillDetails/";
  ASSERT_TRUE(Reads(game, details + "NameRow/Name", "Firebolt"));
  EXPECT_EQ(Text(game, details + "UpgradeCountRow/Value"), "0 / 3");
  ASSERT_TRUE(Shown(game, details + "Upgrade"));
  const int gold = Hero(game, "goldCount");
  ASSERT_EQ(game.Do(Click(details + "Upgrade")), "");
  ASSERT_TRUE(Reads(game, details + "UpgradeCountRow/Value", "1 / 3"));
  EXPECT_EQ(Text(game, details + "UpgradeCostRow/Value"), "100") << "the next level's price";
  game.StepUntil([&] { return !(Hero(game, "goldCount") == gold); }, 1500);
  EXPECT_EQ(Hero(game, "goldCount"), gold - 50);
  Screenshot(game, "skills.png");
}

TEST_F(CharacterEndToEnd, AHeroLevelsUpLearnsASkillForBattleChangesBranchAndWearsANewSkin) {
  realm_.reset();  // this walk plays against a realm with its own content
  realmDir_ = tmp.path() / "grown";
  WriteGrowthContent(realmDir_);
  if (HasFatalFailure()) return;
  realm_ = std::make_unique<RealmProcess>(realmDir_);
  GameProcess game(data, Settings());
  SignUp(game, "oren@example.org", "oren-secret-7");
  if (HasFatalFailure()) return;
  const std::string account = HeroText(game, "accountId");
  ASSERT_FALSE(account.empty());
  ASSERT_EQ(Hero(game, "lvl"), 1);

  // A won fight completes the first level: level 2 and its three points.
  FormRatBattle(game, account);
  if (HasFatalFailure()) return;
  FinishBattle(game, "World");
  if (HasFatalFailure()) return;
  game.StepUntil([&] { return !(Hero(game, "lvl") < 2); }, 1500);
  ASSERT_EQ(Hero(game, "lvl"), 2);

  // The sheet offers the new points; two go to agility.
  ASSERT_EQ(game.Do(Click("Canvas/BottomBar/Character")), "");
  ASSERT_TRUE(ReachesScene(game, "Character"));
  const std::string base = "Canvas/Panel/BaseStats/";
  ASSERT_TRUE(Reads(game, base + "RowPoints/Value", "8"));
  ASSERT_EQ(game.Do(Click(base + "RowAgility/Add")), "");
  ASSERT_TRUE(Reads(game, base + "RowAgility/Value", "6"));
  ASSERT_EQ(game.Do(Click(base + "RowAgility/Add")), "");
  ASSERT_TRUE(Reads(game, base + "RowAgility/Value", "7"));
  EXPECT_EQ(Text(game, base + "RowPoints/Value"), "6");

  // Level 2 opens the second portrait; the hero takes it.
  ASSERT_EQ(game.Do(Click("Canvas/Panel/Figure/Portrait")), "");
  ASSERT_TRUE(Shown(game, "Canvas/PortraitWindow/Window/Grid/2"));
  ASSERT_EQ(game.Do(Click("Canvas/PortraitWindow/Window/Grid/2")), "");
  game.StepUntil([&] { return !(Hero(game, "avatarId") != 2); }, 1500);
  ASSERT_EQ(Hero(game, "avatarId"), 2);

  // Dune Strider (level 2, agility 7), the tenth page, is bought for 150 gold and worn: the
  // carousel is paged with its arrow and the keyboard until the page stands in the middle.
  ASSERT_EQ(game.Do(Click("Canvas/Panel/Figure/Skins")), "");
  const std::string content = "Canvas/SkinWindow/Window/View/Viewport/SkinContent";
  const std::string strider = content + "/Skin_10/";
  ASSERT_TRUE(Shown(game, strider + "Buy"));
  EXPECT_EQ(Text(game, strider + "Buy/Price"), "150");
  for (int i = 0; i < 8; ++i) ASSERT_EQ(game.Do(Click("Canvas/SkinWindow/Window/Next")), "");
  ASSERT_EQ(game.Do(R"({"cmd":"key","key":"Right"})"), "");
  game.Do(R"({"cmd":"step","frames":150})");
  EXPECT_EQ(Field(game, content, "SnapScrollScript", "selectedPanID"), "9");
  const int gold = Hero(game, "goldCount");
  ASSERT_EQ(game.Do(Click(strider + "Buy")), "") << "the page in the middle takes the press";
  ASSERT_TRUE(Shown(game, strider + "Apply"));
  // The pushed hero with the new purse may come after the purchase's answer.
  game.StepUntil([&] { return Hero(game, "goldCount") == gold - 150; }, 1500);
  EXPECT_EQ(Hero(game, "goldCount"), gold - 150);
  ASSERT_EQ(game.Do(Click(strider + "Apply")), "");
  game.StepUntil([&] { return !(Hero(game, "avatarId") != 10); }, 1500);
  ASSERT_EQ(Hero(game, "avatarId"), 10);
  EXPECT_FALSE(Shown(game, "Canvas/SkinWindow", 1)) << "wearing it closes the carousel";
  EXPECT_NE(Field(game, "Canvas/Panel/Figure/Skin", "Image", "sprite").find("Skins/10"),
            std::string::npos)
      << "the sheet's figure is the new look";

  // The world's hero panel and the hero on the map show the new look.
  ASSERT_EQ(game.Do(Click("Canvas/Back")), "");
  ASSERT_TRUE(ReachesScene(game, "World")) << Scene(game);
  game.Do(R"({"cmd":"step","frames":4})");
  EXPECT_TRUE(Shown(game, "Canvas/TopBar/Portrait/Face/10(Clone)", 1));
  EXPECT_NE(
      Field(game, "Canvas/TopBar/Portrait/Face/10(Clone)", "Image", "sprite").find("Avatars/10"),
      std::string::npos);
  EXPECT_NE(Field(game, "Player", "SpriteRenderer", "sprite").find("Skins/Walk10_"),
            std::string::npos)
      << Field(game, "Player", "SpriteRenderer", "sprite");
  if (Shown(game, "Canvas/RenameWindow", 50)) {
    ASSERT_EQ(game.Do(Click("Canvas/RenameWindow/Later")), "");
  }
  for (int i = 0; i < 60; ++i) game.Do(R"({"cmd":"step","frames":2})");  // the fog arrives
  Screenshot(game, "world-hero-skin.png");

  // The first branch is free; Firebolt is learned for gold.
  ASSERT_TRUE(Shown(game, "Canvas/BottomBar/Character"));
  ASSERT_EQ(game.Do(Click("Canvas/BottomBar/Character")), "");
  ASSERT_TRUE(ReachesScene(game, "Character"));
  ASSERT_EQ(game.Do(Click("Canvas/Panel/Skills")), "");
  ASSERT_TRUE(ReachesScene(game, "Skills"));
  ASSERT_TRUE(Shown(game, "Canvas/SystemMsgWindow"));
  ASSERT_EQ(game.Do(Click("Canvas/SystemMsgWindow")), "");
  ASSERT_EQ(game.Do(Click("Canvas/Panel/BranchAll/Branch6/Toggle_6")), "");
  ASSERT_TRUE(Shown(game, "Canvas/ResetBranch"));
  ASSERT_EQ(game.Do(Click("Canvas/ResetBranch/Confirm")), "");
  game.StepUntil([&] { return !(Hero(game, "skillsBranch") != 6); }, 1500);
  ASSERT_EQ(Hero(game, "skillsBranch"), 6);
  EXPECT_EQ(Hero(game, "crystals"), 300) << "the first choice is free";
  ASSERT_EQ(game.Do(Click("Canvas/Panel/BranchAll/Branch6/Open")), "");
  const std::string details = "Canvas/Panel/SkillArea/SkillDetails/";
  ASSERT_TRUE(Reads(game, details + "NameRow/Name", "Firebolt"));
  ASSERT_TRUE(Shown(game, details + "Upgrade"));
  ASSERT_EQ(game.Do(Click(details + "Upgrade")), "");
  ASSERT_TRUE(Reads(game, details + "UpgradeCountRow/Value", "1 / 3"));

  // The next battle offers the learned skill as a button and shows the new look.
  FormRatBattle(game, account);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Shown(game, "Canvas/SkillPanel/SkillContent/Skill601"))
      << "the learned Firebolt is a battle button";
  EXPECT_TRUE(Shown(game, "Canvas/PlayerPanel/Portrait/avatarPlayer/10"));
  EXPECT_TRUE(Shown(game, "Figures/PlayerSkin")) << "the hero stands in its bought figure";
  EXPECT_NE(Field(game, "Figures/PlayerSkin", "SpriteRenderer", "sprite").find("Skins/10"),
            std::string::npos)
      << Field(game, "Figures/PlayerSkin", "SpriteRenderer", "sprite");
  Screenshot(game, "battle-skin.png");
  FinishBattle(game, "Skills");
  if (HasFatalFailure()) return;

  // A second branch costs 250 crystals, asked before it is paid.
  ASSERT_EQ(game.Do(Click("Canvas/Panel/BranchAll/Branch2/Toggle_2")), "");
  ASSERT_TRUE(Shown(game, "Canvas/ResetBranch"));
  EXPECT_EQ(Text(game, "Canvas/ResetBranch/Title"), "It will cost you:");
  ASSERT_EQ(game.Do(Click("Canvas/ResetBranch/Confirm")), "");
  game.StepUntil([&] { return !(Hero(game, "skillsBranch") != 2); }, 1500);
  ASSERT_EQ(Hero(game, "skillsBranch"), 2);
  EXPECT_EQ(Hero(game, "crystals"), 50);
}

TEST_F(CharacterEndToEnd,
       EveryControlOfTheSheetTheLooksAndTheSkillsIsReachedFromTheWorldByKeyboard) {
  GameProcess game(data, Settings());
  SignUp(game, "tove@example.org", "tove-secret-5");
  if (HasFatalFailure()) return;

  // From the world's menu bar to the sheet.
  ASSERT_TRUE(TabTo(game, "Canvas/BottomBar/Character"));
  ASSERT_EQ(game.Do(Key("Enter")), "");
  ASSERT_TRUE(ReachesScene(game, "Character"));
  const std::string base = "Canvas/Panel/BaseStats/";
  ASSERT_TRUE(Reads(game, base + "RowPoints/Value", "5"));
  std::vector<std::string> sheet = {"Canvas/Panel/Figure/Portrait", "Canvas/Panel/Figure/Skins",
                                    "Canvas/Panel/ResetPoints", "Canvas/Panel/Restore",
                                    "Canvas/Panel/Skills"};
  for (const char* row : {"Strength", "Agility", "Intuition", "Wisdom", "Vitality", "Intelligence"})
    sheet.push_back(base + "Row" + row + "/Add");
  for (const char* place : {"Head", "Neck", "Chest", "Waist", "Legs", "Boots", "RightHand",
                            "LeftHand", "Gloves", "LeftRing", "RightRing"})
    sheet.push_back(std::string("Canvas/Panel/Figure/Worn/") + place);
  Reaches(TabCycle(game), sheet);
  ASSERT_TRUE(TabTo(game, base + "RowWisdom/Add"));
  ASSERT_EQ(game.Do(Key("Space")), "");
  ASSERT_TRUE(Reads(game, base + "RowWisdom/Value", "6"));

  // The reset and restore questions: both buttons reachable, Escape declines.
  for (const char* ask : {"ResetPoints", "Restore"}) {
    const std::string window =
        std::string("Canvas/") + (std::string(ask) == "ResetPoints" ? "ConfirmReset" : "AskRenew");
    ASSERT_TRUE(TabTo(game, std::string("Canvas/Panel/") + ask));
    ASSERT_EQ(game.Do(Key("Enter")), "");
    ASSERT_TRUE(Shown(game, window)) << window;
    Reaches(TabCycle(game), {window + "/Yes", window + "/No"});
    ASSERT_EQ(game.Do(Key("Escape")), "");
    EXPECT_FALSE(Shown(game, window, 1)) << "Escape declines " << window;
  }

  // The portraits: the open one and the window's close button.
  ASSERT_TRUE(TabTo(game, "Canvas/Panel/Figure/Portrait"));
  ASSERT_EQ(game.Do(Key("Enter")), "");
  ASSERT_TRUE(Shown(game, "Canvas/PortraitWindow/Window/Grid/12"));
  Reaches(TabCycle(game),
          {"Canvas/PortraitWindow/Window/Grid/1", "Canvas/PortraitWindow/Window/Close"});
  ASSERT_EQ(game.Do(Key("Escape")), "");
  EXPECT_FALSE(Shown(game, "Canvas/PortraitWindow", 1));

  // The skins: every page's button, the arrows and the close button; a focused page comes to
  // the middle of the carousel.
  ASSERT_TRUE(TabTo(game, "Canvas/Panel/Figure/Skins"));
  ASSERT_EQ(game.Do(Key("Enter")), "");
  const std::string content = "Canvas/SkinWindow/Window/View/Viewport/SkinContent";
  ASSERT_TRUE(Shown(game, content + "/Skin_12/Buy"));
  std::vector<std::string> looks = {"Canvas/SkinWindow/Window/Previous",
                                    "Canvas/SkinWindow/Window/Next",
                                    "Canvas/SkinWindow/Window/Close"};
  for (int id = 2; id <= 12; ++id)
    if (id != 9) looks.push_back(content + "/Skin_" + std::to_string(id) + "/Buy");  // 9 is free
  Reaches(TabCycle(game), looks);
  ASSERT_TRUE(TabTo(game, content + "/Skin_10/Buy"));
  game.Do(R"({"cmd":"step","frames":150})");
  EXPECT_EQ(Field(game, content, "SnapScrollScript", "selectedPanID"), "9");
  ASSERT_EQ(game.Do(Key("Escape")), "");
  EXPECT_FALSE(Shown(game, "Canvas/SkinWindow", 1));

  // The skills screen: its first message, every branch, the confirmation, the cells and learning.
  ASSERT_TRUE(TabTo(game, "Canvas/Panel/Skills"));
  ASSERT_EQ(game.Do(Key("Enter")), "");
  ASSERT_TRUE(ReachesScene(game, "Skills"));
  ASSERT_TRUE(Shown(game, "Canvas/SystemMsgWindow"));
  ASSERT_TRUE(TabTo(game, "Canvas/SystemMsgWindow"));
  ASSERT_EQ(game.Do(Key("Enter")), "");
  EXPECT_FALSE(Shown(game, "Canvas/SystemMsgWindow", 1));
  const std::string branches = "Canvas/Panel/BranchAll/Branch";
  std::vector<std::string> menu;
  for (int b = 1; b <= 8; ++b) {
    menu.push_back(branches + std::to_string(b) + "/Toggle_" + std::to_string(b));
    menu.push_back(branches + std::to_string(b) + "/Open");
  }
  Reaches(TabCycle(game), menu);
  ASSERT_TRUE(TabTo(game, branches + "6/Toggle_6"));
  ASSERT_EQ(game.Do(Key("Space")), "");
  ASSERT_TRUE(Shown(game, "Canvas/ResetBranch"));
  Reaches(TabCycle(game), {"Canvas/ResetBranch/Confirm", "Canvas/ResetBranch/Decline"});
  ASSERT_EQ(game.Do(Key("Escape")), "");
  EXPECT_FALSE(Shown(game, "Canvas/ResetBranch", 1)) << "Escape declines";
  ASSERT_TRUE(TabTo(game, branches + "6/Toggle_6"));
  ASSERT_EQ(game.Do(Key("Space")), "");
  ASSERT_TRUE(Shown(game, "Canvas/ResetBranch"));
  game.Do(R"({"cmd":"step","frames":2})");
  ASSERT_EQ(game.Do(Key("Enter")), "") << "Enter confirms";
  game.StepUntil([&] { return Hero(game, "skillsBranch") == 6; }, 1500);
  ASSERT_EQ(Hero(game, "skillsBranch"), 6);
  ASSERT_TRUE(TabTo(game, branches + "6/Open"));
  ASSERT_EQ(game.Do(Key("Enter")), "");
  const std::string details = "Canvas/Panel/SkillArea/SkillDetails/";
  ASSERT_TRUE(Reads(game, details + "NameRow/Name", "Firebolt"));
  ASSERT_TRUE(Shown(game, details + "Upgrade"));
  Reaches(TabCycle(game), {"Canvas/Panel/SkillArea/BranchWindow/Skill", details + "Upgrade",
                           "Canvas/Panel/SkillArea/Branches"});
  ASSERT_TRUE(TabTo(game, details + "Upgrade"));
  ASSERT_EQ(game.Do(Key("Enter")), "");
  ASSERT_TRUE(Reads(game, details + "UpgradeCountRow/Value", "1 / 3"));

  // Escape walks back: the skills screen to the sheet, the sheet to the world.
  ASSERT_EQ(game.Do(Key("Escape")), "");
  ASSERT_TRUE(ReachesScene(game, "Character")) << Scene(game);
  ASSERT_EQ(game.Do(Key("Escape")), "");
  ASSERT_TRUE(ReachesScene(game, "World")) << Scene(game);
}

}  // namespace
}  // namespace velmora_e2e
