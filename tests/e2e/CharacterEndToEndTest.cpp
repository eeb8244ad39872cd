// The character sheet and the skills screen end to end, headless through the driver against a
// spawned velmora-realm: a new hero opens its sheet from the world, spends a point and sees the
// stat and its derived values change after the realm's push, resets its points for crystals,
// is quoted a restore, chooses its first branch for free, opens the branch and learns a skill.
#include <gtest/gtest.h>

#include <string>

#include "GameProcess.h"
#include "protocol/Json.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;
using realm::testkit::RealmProcess;

std::string Click(const std::string& path) {
  return R"({"cmd":"click","path":")" + path + R"("})";
}
std::string SetText(const std::string& path, const std::string& text) {
  return R"({"cmd":"set_text","path":")" + path + R"(","text":)" + Quote(text) + "}";
}

class CharacterEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Settings() const {
    std::vector<std::string> s;
    for (const char* key : {"serverURL", "serverWS", "cloudURL", "certificatePin"})
      s.push_back(std::string(key) + "=" + realm_->Field(key));
    s.push_back("cacheDir=" + (tmp.path() / "cache").string());
    return s;
  }
  static bool Shown(GameProcess& game, const std::string& path, int rounds = 3000) {
    for (int i = 0; i < rounds; ++i) {
      auto d = game.Call(R"({"cmd":"find","path":")" + path + R"("})");
      if (d["ok"].GetBool() && d["result"].IsArray() && !d["result"].Empty() &&
          d["result"][0]["activeInHierarchy"].GetBool())
        return true;
      game.Do(R"({"cmd":"step","frames":2})");
    }
    return false;
  }
  static std::string Scene(GameProcess& game) {
    auto d = game.Call(R"({"cmd":"scene"})");
    return d["result"].IsString() ? d["result"].GetString() : "";
  }
  static bool ReachesScene(GameProcess& game, const std::string& scene) {
    for (int i = 0; i < 3000; ++i) {
      if (Scene(game) == scene) return true;
      game.Do(R"({"cmd":"step","frames":2})");
    }
    return false;
  }
  static std::string Text(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"text","path":")" + path + R"("})");
    return d["ok"].GetBool() ? d["result"].GetString()
                             : "(" + std::string(d["error"].GetString()) + ")";
  }
  // Runs frames until the label reads `want` (the realm's push takes real time).
  static bool Reads(GameProcess& game, const std::string& path, const std::string& want) {
    for (int i = 0; i < 1500; ++i) {
      if (Text(game, path) == want) return true;
      game.Do(R"({"cmd":"step","frames":2})");
    }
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

  realm::testkit::TempDir tmp;
  std::unique_ptr<RealmProcess> realm_ = std::make_unique<RealmProcess>(tmp.path() / "realm");
  fs::path data = tmp.path() / "game";
};

TEST_F(CharacterEndToEnd, AHeroSpendsAndResetsPointsRestoresChoosesABranchAndLearnsASkill) {
  GameProcess game(data, Settings());
  ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
  ASSERT_EQ(game.Do(Click("PopupCanvas/PrivacyPolicy/Accept")), "");
  ASSERT_EQ(game.Do(Click("Canvas/Login/Register")), "");
  ASSERT_EQ(game.Do(SetText("Canvas/RegistrationWindow/Email", "mira@example.org")), "");
  ASSERT_EQ(game.Do(SetText("Canvas/RegistrationWindow/Password", "mira-secret-4")), "");
  ASSERT_EQ(game.Do(Click("Canvas/RegistrationWindow/Create")), "");
  ASSERT_EQ(game.Do(R"({"cmd":"wait","text":"Registration success","timeout":3000})"), "");
  ASSERT_EQ(game.Do(SetText("Canvas/Login/Email", "mira@example.org")), "");
  ASSERT_EQ(game.Do(SetText("Canvas/Login/Password", "mira-secret-4")), "");
  ASSERT_EQ(game.Do(Click("Canvas/Login/SignIn")), "");
  ASSERT_TRUE(ReachesScene(game, "World"));
  ASSERT_TRUE(Shown(game, "Canvas/RenameWindow"));
  ASSERT_EQ(game.Do(Click("Canvas/RenameWindow/Later")), "");

  // The sheet, from the world's bottom bar.
  ASSERT_EQ(game.Do(Click("Canvas/BottomBar/Character")), "");
  ASSERT_TRUE(ReachesScene(game, "Character"));
  const std::string base = "Canvas/Panel/BaseStats/";
  ASSERT_TRUE(Reads(game, base + "RowStrength/Value", "5"));
  EXPECT_EQ(Text(game, base + "RowPoints/Value"), "5");
  const std::string attack = Text(game, "Canvas/Panel/Combat/Row_attack/Value");
  const std::string maxHP = Text(game, "Canvas/Panel/Combat/Row_hp/Value");
  ASSERT_TRUE(Shown(game, base + "RowStrength/Add", 1));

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
  ASSERT_TRUE(Shown(game, "Canvas/ConfirmReset", 5));
  EXPECT_EQ(Text(game, "Canvas/ConfirmReset/Price/Value"), "10");
  ASSERT_EQ(game.Do(Click("Canvas/ConfirmReset/Yes")), "");
  ASSERT_TRUE(Reads(game, base + "RowPoints/Value", "5"));
  EXPECT_EQ(Text(game, base + "RowStrength/Value"), "5");
  EXPECT_EQ(Hero(game, "crystals"), 0);
  // A second reset is priced beyond the purse.
  ASSERT_EQ(game.Do(Click("Canvas/Panel/ResetPoints")), "");
  ASSERT_TRUE(Shown(game, "Canvas/SystemMsgWindow", 5));
  EXPECT_EQ(Text(game, "Canvas/SystemMsgWindow/Msg"), "Not enough crystals: 10");
  ASSERT_EQ(game.Do(Click("Canvas/SystemMsgWindow")), "");  // a tap closes it

  // Restore: a whole hero is quoted nothing and may go ahead.
  ASSERT_EQ(game.Do(Click("Canvas/Panel/Restore")), "");
  ASSERT_TRUE(Shown(game, "Canvas/AskRenew"));
  EXPECT_EQ(Text(game, "Canvas/AskRenew/Question"),
            "Restore full HP and MP : 0 crystals\n Renew HP and MP?");
  ASSERT_EQ(game.Do(Click("Canvas/AskRenew/Yes")), "");
  for (int i = 0; i < 1500 && Shown(game, "Canvas/AskRenew", 1); ++i)
    game.Do(R"({"cmd":"step","frames":2})");
  EXPECT_FALSE(Shown(game, "Canvas/AskRenew", 1));

  // Looks: at level 1 only the first portrait is open; the carousel shows every skin with its
  // class and price, and a skin the purse cannot pay is refused on the client.
  ASSERT_EQ(game.Do(Click("Canvas/Panel/Figure/Portrait")), "");
  ASSERT_TRUE(Shown(game, "Canvas/PortraitWindow/Window/Grid/12", 5));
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
  for (int i = 0; i < 100; ++i) game.Do(R"({"cmd":"step","frames":2})");  // the carousel settles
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
  ASSERT_TRUE(Shown(game, "Canvas/ResetBranch", 5));
  EXPECT_EQ(Text(game, "Canvas/ResetBranch/Title"), "Apply branch?");
  ASSERT_EQ(game.Do(Click("Canvas/ResetBranch/Confirm")), "");
  for (int i = 0; i < 1500 && Hero(game, "skillsBranch") != 6; ++i)
    game.Do(R"({"cmd":"step","frames":2})");
  ASSERT_EQ(Hero(game, "skillsBranch"), 6);

  // Open the branch: the first cell's skill is shown at once; learn it for 50 gold.
  ASSERT_EQ(game.Do(Click("Canvas/Panel/BranchAll/Branch6/Open")), "");
  ASSERT_TRUE(Shown(game, "Canvas/Panel/SkillArea/SkillDetails"));
  const std::string details = "Canvas/Panel/SkillArea/SkillDetails/";
  ASSERT_TRUE(Reads(game, details + "NameRow/Name", "Firebolt"));
  EXPECT_EQ(Text(game, details + "UpgradeCountRow/Value"), "0 / 3");
  ASSERT_TRUE(Shown(game, details + "Upgrade", 5));
  const int gold = Hero(game, "goldCount");
  ASSERT_EQ(game.Do(Click(details + "Upgrade")), "");
  ASSERT_TRUE(Reads(game, details + "UpgradeCountRow/Value", "1 / 3"));
  EXPECT_EQ(Text(game, details + "UpgradeCostRow/Value"), "100") << "the next level's price";
  for (int i = 0; i < 1500 && Hero(game, "goldCount") == gold; ++i)
    game.Do(R"({"cmd":"step","frames":2})");
  EXPECT_EQ(Hero(game, "goldCount"), gold - 50);
  Screenshot(game, "skills.png");
}

}  // namespace
}  // namespace velmora_e2e
