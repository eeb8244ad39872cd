// From the world map to a battle's result, end to end: the built game, headless through its
// driver, against a spawned velmora-realm whose Marsh Rat is weak and always leaves its spoils.
// The player walks to Rat Warrens, opens its window, registers for its monster, the battle opens
// by itself and is played back, the result window shows the spoils, and back on the world map the
// item is in the inventory list and the location has counted the win.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <sstream>
#include <string>

#include "GameProcess.h"
#include "RealmAddresses.h"
#include "WorldWalk.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;
using realm::testkit::RealmProcess;

constexpr const char* kEmail = "tamsin@example.org";
constexpr const char* kPassword = "tamsin-secret-3";

// The seed content with a Marsh Rat of 4 health whose every drop comes up.
void WeakRat(const fs::path& realmData) {
  const fs::path game = realmData / "game";
  fs::create_directories(game);
  for (const auto& f : fs::directory_iterator(VELMORA_REALM_DATA_DIR))
    if (f.path().extension() == ".json") fs::copy_file(f.path(), game / f.path().filename());
  std::ifstream in(game / "monsters.json");
  std::stringstream ss;
  ss << in.rdbuf();
  rapidjson::Document d;
  d.Parse(ss.str().c_str());
  for (auto& m : d["monsters"].GetArray())
    if (m["id"].GetInt64() == 1) {
      m["maxHP"].SetInt(4);
      for (auto& drop : m["drops"].GetArray()) drop["chance"].SetDouble(1.0);
    }
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> w(b);
  d.Accept(w);
  std::ofstream(game / "monsters.json") << b.GetString();
}

class BattleFlowEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Settings(const RealmProcess& realm) const {
    std::vector<std::string> s = RealmAddresses(realm);
    s.push_back("cacheDir=" + (tmp.path() / "cache").string());
    return s;
  }
  // Runs frames until the object is shown (realm answers take real time).
  static bool Shown(GameProcess& game, const std::string& path, int rounds = 3000) {
    return game.StepUntil([&] { return game.ShownNow(path); }, rounds);
  }
  static std::string Scene(GameProcess& game) {
    auto d = game.Call(R"({"cmd":"scene"})");
    return d["result"].IsString() ? d["result"].GetString() : "";
  }
  static bool ReachesScene(GameProcess& game, const std::string& scene, int rounds = 3000) {
    return game.ReachesScene(scene, rounds);
  }
  static void Reveal(GameProcess& game, int x, int y) {
    ASSERT_EQ(game.Do(TapCell(x, y)), "");
    ASSERT_TRUE(game.ShownNow("Canvas/OpenTileWindow"));
    ASSERT_EQ(game.Do(Click("Canvas/OpenTileWindow/Explore")), "");
  }
  static std::string Text(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"text","path":")" + path + R"("})");
    return d["ok"].GetBool() && d["result"].IsString() ? d["result"].GetString() : "";
  }
  static std::string AdminKey(const fs::path& realmData) {
    std::ifstream in(realmData / "admin.key");
    std::string key;
    std::getline(in, key);
    return key;
  }

  realm::testkit::TempDir tmp;
};

TEST_F(BattleFlowEndToEnd, FromTheWorldToAMonsterAndBackWithItsSpoils) {
  WeakRat(tmp.path() / "realm");
  RealmProcess realm(tmp.path() / "realm");
  GameProcess game(tmp.path() / "game", Settings(realm));
  ASSERT_EQ(RegisterAndSignIn(game, kEmail, kPassword), "");
  ASSERT_TRUE(ReachesScene(game, "World"));
  ASSERT_TRUE(Shown(game, "Canvas/RenameWindow"));
  ASSERT_EQ(game.Do(Click("Canvas/RenameWindow/Later")), "");

  // To Rat Warrens, three cells of fog east of the start, and into its window.
  ASSERT_EQ(game.Do(TapCell(-3, -4)), "");
  ASSERT_TRUE(game.ShownNow("Canvas/OpenTileWindow"));
  ASSERT_EQ(game.Do(Click("Canvas/OpenTileWindow/Explore")), "");
  Reveal(game, -2, -4);
  Reveal(game, -1, -4);
  ASSERT_TRUE(WalkTo(game, -1, -4));
  ASSERT_TRUE(Shown(game, "Canvas/LoadLocationButton"));
  ASSERT_EQ(game.Do(Click("Canvas/LoadLocationButton")), "");
  ASSERT_TRUE(game.ShownNow("Canvas/LocationInfoWindow"));
  ASSERT_TRUE(game.StepUntil(
      [&] { return Text(game, "Canvas/LocationInfoWindow/WinCount/Value") == "0 / 20"; }, 1500));

  // The monster button registers; the pushed battle opens the battle screen by itself.
  ASSERT_EQ(game.Do(Click("Canvas/LocationInfoWindow/Registration/BattlRegistrationButton")), "");
  ASSERT_TRUE(ReachesScene(game, "Battle"));
  ASSERT_TRUE(Shown(game, "Canvas/SkillPanel/ReadyButton"));
  game.StepUntil([&] { return !game.ShownNow("Canvas/FrontImage"); }, 2000,
                 3);  // the screen sets itself up
  ASSERT_EQ(
      game.Do(R"({"cmd":"toggle","path":"Canvas/RightPanel/toggleGroupHit/Chest","on":true})"), "");
  ASSERT_EQ(game.Do(Click("Canvas/SkillPanel/ReadyButton")), "");
  // The round is played back with its floating texts; a weak rat falls at once, or the round
  // timer fights on.
  bool sawText = false;
  int looks = 0;
  const bool finished = game.StepUntil(
      [&] {
        auto tree = game.Call(R"({"cmd":"tree","path":"Canvas/EnemyLogObj"})");
        if (tree["ok"].GetBool() && tree["result"]["children"].IsArray() &&
            !tree["result"]["children"].Empty())
          sawText = true;
        if (game.ShownNow("Canvas/afterBattleWindow")) return true;
        if (++looks % 100 == 0 && looks <= 600)  // the round timer, six times at most
          realm::testkit::Http(
              realm.gamePort(), "POST", "/realm-admin/clock", R"({"advance":31})",
              {"X-Admin-Key: " + AdminKey(tmp.path() / "realm"), "Content-Type: application/json"});
        return false;
      },
      3000, 3);
  ASSERT_TRUE(finished) << "the result window opens";
  EXPECT_TRUE(sawText) << "the blows were played back with floating texts";
  EXPECT_EQ(Text(game, "Canvas/afterBattleWindow/Winner"), "WIN");
  // The window plays the victory tune, and the hero pushed with the spoils is heard.
  const auto field = [&game](const std::string& path, const char* component, const char* name) {
    auto d = game.Call(R"({"cmd":"get","path":")" + path + R"(","component":")" + component +
                       R"(","field":")" + name + R"("})");
    return d["ok"].GetBool() && d["result"].IsString() ? std::string(d["result"].GetString()) : "";
  };
  EXPECT_EQ(field("Canvas/afterBattleWindow", "BattleResultMusic", "outcome"), "WIN");
  std::string heard;
  game.StepUntil(
      [&] {
        heard = field("ResourceManger(Clone)", "FeedbackSounds", "lastSound");
        return !heard.empty();
      },
      1500);
  EXPECT_TRUE(heard == "coins" || heard == "levelUp") << heard;
  ASSERT_TRUE(game.ShownNow("Canvas/afterBattleWindow/Gold"));
  const int gold = std::atoi(Text(game, "Canvas/afterBattleWindow/Gold/Amount").c_str());
  EXPECT_GE(gold, 3);
  EXPECT_LE(gold, 8);
  auto items = game.Call(R"({"cmd":"tree","path":"Canvas/afterBattleWindow/Items"})");
  ASSERT_TRUE(items["ok"].GetBool());
  ASSERT_TRUE(items["result"]["children"].IsArray());
  ASSERT_EQ(items["result"]["children"].Size(), 1u) << "the rat's item";
  const std::string itemId = items["result"]["children"][0]["name"].GetString();
  game.Do(R"({"cmd":"screenshot","file":")" +
          (fs::path(VELMORA_BINARY_DIR) / "battle-result-e2e.png").string() + R"("})");

  // Back to the world: the item is in the inventory list and the location counted the win.
  ASSERT_EQ(game.Do(Click("Canvas/afterBattleWindow/Leave")), "");
  ASSERT_TRUE(ReachesScene(game, "World"));
  // The inventory screen asks for the bag's list.
  ASSERT_EQ(game.Do(R"({"cmd":"call","path":"ScenesManager","component":"ScenesManager",)"
                    R"("method":"loadScene","arg":"Inventory"})"),
            "");
  ASSERT_TRUE(ReachesScene(game, "Inventory"));
  const bool inBag = game.StepUntil(
      [&] {
        auto state = game.Call(R"({"cmd":"state"})");
        const auto& list = state["result"]["inventory"];
        if (list.IsArray())
          for (const auto& it : list.GetArray())
            if (it.IsObject() && it.HasMember("id") && it["id"].IsInt() &&
                std::to_string(it["id"].GetInt()) == itemId)
              return true;
        return false;
      },
      1500, 5);
  EXPECT_TRUE(inBag) << "item " << itemId << " is in the inventory list";
  ASSERT_EQ(game.Do(R"({"cmd":"call","path":"ScenesManager","component":"ScenesManager",)"
                    R"("method":"Back"})"),
            "");
  ASSERT_TRUE(ReachesScene(game, "World"));
  ASSERT_TRUE(Shown(game, "Canvas/LoadLocationButton"));
  ASSERT_EQ(game.Do(Click("Canvas/LoadLocationButton")), "");
  ASSERT_TRUE(game.ShownNow("Canvas/LocationInfoWindow"));
  EXPECT_TRUE(game.StepUntil(
      [&] { return Text(game, "Canvas/LocationInfoWindow/WinCount/Value") == "1 / 20"; }, 1500))
      << Text(game, "Canvas/LocationInfoWindow/WinCount/Value");
}

// Signs a new player up and in, as a player would, and waits for the world map.
void SignUp(GameProcess& game, const std::string& email) {
  ASSERT_EQ(RegisterAndSignIn(game, email, kPassword), "");
}

TEST_F(BattleFlowEndToEnd, TwoPlayersMeetInTheArenaAndLeavingTheArenaCancels) {
  RealmProcess realm(tmp.path() / "realm");
  GameProcess ann(tmp.path() / "ann", Settings(realm));
  GameProcess ben(tmp.path() / "ben", Settings(realm));
  SignUp(ann, "ann@example.org");
  ASSERT_TRUE(ReachesScene(ann, "World"));
  SignUp(ben, "ben@example.org");
  ASSERT_TRUE(ReachesScene(ben, "World"));
  const auto toArena = [](GameProcess& game) {
    return game.Do(R"({"cmd":"call","path":"ScenesManager","component":"ScenesManager",)"
                   R"("method":"loadScene","arg":"Arena"})");
  };
  // Ann registers for one against one and leaves again: her registration is cancelled.
  ASSERT_EQ(toArena(ann), "");
  ASSERT_TRUE(ReachesScene(ann, "Arena"));
  ASSERT_EQ(ann.Do(Click("Canvas/OneToOne")), "");
  ASSERT_TRUE(ann.StepUntil(
      [&] { return Text(ann, "Canvas/SystemMessage/Msg") == "Wait For Opponents..."; }));
  ASSERT_EQ(ann.Do(Click("Canvas/Leave")), "");
  ASSERT_TRUE(ReachesScene(ann, "World"));
  // Ben registers and finds nobody waiting.
  ASSERT_EQ(toArena(ben), "");
  ASSERT_TRUE(ReachesScene(ben, "Arena"));
  ASSERT_EQ(ben.Do(Click("Canvas/OneToOne")), "");
  ASSERT_TRUE(ben.StepUntil(
      [&] { return Text(ben, "Canvas/SystemMessage/Msg") == "Wait For Opponents..."; }));
  EXPECT_FALSE(ReachesScene(ben, "Battle", 200)) << "Ann's cancelled registration left no rival";
  // Ann comes back and registers: the two meet.
  ASSERT_EQ(toArena(ann), "");
  ASSERT_TRUE(ReachesScene(ann, "Arena"));
  ASSERT_EQ(ann.Do(Click("Canvas/OneToOne")), "");
  ASSERT_TRUE(ReachesScene(ann, "Battle"));
  ASSERT_TRUE(ReachesScene(ben, "Battle"));
  auto state = ann.Call(R"({"cmd":"state"})");
  const auto& battle = state["result"]["battle"];
  ASSERT_TRUE(battle.IsObject());
  EXPECT_EQ(std::string(battle["battleType"].GetString()), "ONE_TO_ONE");
}

}  // namespace
}  // namespace velmora_e2e
