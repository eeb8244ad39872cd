// The world map end to end, headless through the driver against a spawned velmora-realm: a new
// hero arrives on the world, lifts the fog cell by cell towards the nearest hunting ground, walks
// there and opens its window, walks into the first castle and comes back, and drags the camera
// to its bounds; the realm, restarted, still knows the explored cells.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <string>

#include "GameProcess.h"
#include "RealmAddresses.h"
#include "WorldWalk.h"
#include "protocol/Json.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;
using realm::testkit::RealmProcess;

constexpr const char* kEmail = "rowan@example.org";
constexpr const char* kPassword = "rowan-secret-7";

class WorldEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Settings() const {
    std::vector<std::string> s = RealmAddresses(*realm_);
    s.push_back("cacheDir=" + (tmp.path() / "cache").string());
    return s;
  }
  // Runs frames until the object exists and is shown (realm answers take real time).
  static bool Shown(GameProcess& game, const std::string& path, int rounds = 3000) {
    return game.StepUntil([&] { return game.ShownNow(path); }, rounds);
  }
  static bool Hidden(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"find","path":")" + path + R"("})");
    return d["ok"].GetBool() && d["result"].IsArray() && !d["result"].Empty() &&
           !d["result"][0]["activeInHierarchy"].GetBool();
  }
  static std::string Scene(GameProcess& game) { return game.Scene(); }
  static bool ReachesScene(GameProcess& game, const std::string& scene) {
    return game.ReachesScene(scene);
  }
  static rapidjson::Document Position(GameProcess& game, const std::string& path) {
    rapidjson::Document d = game.Call(R"({"cmd":"position","path":")" + path + R"("})");
    return d;
  }
  // Lifts the fog from a cell: the tap opens the window, Explore confirms.
  static void Reveal(GameProcess& game, int x, int y) {
    SCOPED_TRACE("reveal " + std::to_string(x) + "," + std::to_string(y));
    ASSERT_EQ(game.Do(TapCell(x, y)), "");
    ASSERT_TRUE(game.ShownNow("Canvas/OpenTileWindow"));
    ASSERT_EQ(game.Do(Click("Canvas/OpenTileWindow/Explore")), "");
    EXPECT_TRUE(Hidden(game, "Canvas/OpenTileWindow"));
  }
  static std::string Text(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"text","path":")" + path + R"("})");
    return d["ok"].GetBool() ? d["result"].GetString()
                             : "(" + std::string(d["error"].GetString()) + ")";
  }
  static std::string Pref(GameProcess& game, const char* key) {
    auto d = game.Call(std::string(R"({"cmd":"prefs","key":")") + key + R"("})");
    if (d["result"].IsString()) return d["result"].GetString();
    if (d["result"].IsNumber()) return std::to_string(d["result"].GetDouble());
    return "";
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

TEST_F(WorldEndToEnd, ANewHeroExploresWalksToAHuntingGroundIntoACastleAndBack) {
  std::string accountId;
  {
    GameProcess game(data, Settings());
    ASSERT_EQ(RegisterAndSignIn(game, kEmail, kPassword), "");
    ASSERT_TRUE(ReachesScene(game, "World"));

    // The new hero is asked for a name first; that is for later.
    ASSERT_TRUE(Shown(game, "Canvas/RenameWindow"));
    ASSERT_EQ(game.Do(Click("Canvas/RenameWindow/Later")), "");
    // The realm's locations are labelled; the hero stands on the start cell, the HUD shows it.
    ASSERT_TRUE(Shown(game, "World/Labels/Rat Warrens"));
    ASSERT_TRUE(Shown(game, "World/Labels/Harrowgate"));
    EXPECT_EQ(HeroCell(game), std::make_pair(-6, -4));
    auto state = game.Call(R"({"cmd":"state"})");
    ASSERT_TRUE(state["result"]["character"].IsObject());
    accountId = state["result"]["character"]["accountId"].GetString();
    EXPECT_EQ(state["result"]["PlayerPosition"]["x"].GetInt(), -6);
    EXPECT_EQ(Text(game, "Canvas/TopBar/Level"), "1");
    Screenshot(game, "world.png");

    // A finger held on Rat Warrens (-1, -4), still under the fog, for a second names it; a
    // short press names nothing.
    const std::string warrens = R"("space":"world","x":-0.2,"y":-1.4)";
    ASSERT_EQ(game.Do(R"({"cmd":"hold",)" + warrens + R"(,"seconds":0.5})"), "");
    EXPECT_TRUE(Hidden(game, "Canvas/TipWindow"));
    ASSERT_EQ(game.Do(R"({"cmd":"release"})"), "");
    ASSERT_EQ(game.Do(R"({"cmd":"hold",)" + warrens + R"(,"seconds":1.2})"), "");
    EXPECT_TRUE(game.ShownNow("Canvas/TipWindow"));
    EXPECT_EQ(Text(game, "Canvas/TipWindow/Title"), "Rat Warrens");
    ASSERT_EQ(game.Do(R"({"cmd":"release"})"), "");
    EXPECT_TRUE(Hidden(game, "Canvas/TipWindow"));
    EXPECT_EQ(HeroCell(game), std::make_pair(-6, -4)) << "a release on the fog walks nowhere";

    // Rat Warrens lies at (-1, -4), three cells of fog east of the explored start.
    EXPECT_EQ(game.Do(TapCell(-2, -4)), "");
    EXPECT_TRUE(Hidden(game, "Canvas/OpenTileWindow")) << "two cells into the fog";
    ASSERT_EQ(game.Do(TapCell(-3, -4)), "");
    ASSERT_TRUE(game.ShownNow("Canvas/OpenTileWindow"));
    Screenshot(game, "world-fog-window.png");
    ASSERT_EQ(game.Do(Click("Canvas/OpenTileWindow/Explore")), "");
    Reveal(game, -2, -4);
    Reveal(game, -1, -4);
    EXPECT_EQ(Text(game, "Canvas/OpenTileWindow/LocationName"), "Rat Warrens");
    ASSERT_TRUE(WalkTo(game, -1, -4));

    // The enter button shows; it opens the hunting ground's window with its counters.
    ASSERT_TRUE(Shown(game, "Canvas/LoadLocationButton"));
    ASSERT_EQ(game.Do(Click("Canvas/LoadLocationButton")), "");
    ASSERT_TRUE(game.ShownNow("Canvas/LocationInfoWindow"));
    EXPECT_EQ(Text(game, "Canvas/LocationInfoWindow/Title"), "Rat Warrens");
    EXPECT_TRUE(game.StepUntil(
        [&] { return Text(game, "Canvas/LocationInfoWindow/WinCount/Value") == "0 / 20"; }, 1500))
        << Text(game, "Canvas/LocationInfoWindow/WinCount/Value");
    Screenshot(game, "world-location.png");
    ASSERT_EQ(game.Do(Click("Canvas/LocationInfoWindow/Close")), "");

    // Back through explored land and into Harrowgate at (-5, -2).
    ASSERT_TRUE(WalkTo(game, -4, -4));
    ASSERT_TRUE(WalkTo(game, -5, -2));
    ASSERT_TRUE(Shown(game, "Canvas/LoadLocationButton"));
    ASSERT_EQ(game.Do(Click("Canvas/LoadLocationButton")), "");
    ASSERT_TRUE(ReachesScene(game, "Castle"));
    EXPECT_EQ(Pref(game, "PreviousScene"), "World");
    EXPECT_EQ(std::stod(Pref(game, "lastLocationId")), 1.0);
    EXPECT_EQ(std::stod(Pref(game, "VendorId")), 1.0);
    // The castle shows its own picture once, and the hero panel.
    EXPECT_TRUE(Shown(game, "Canvas/Panel/Background", 5));
    EXPECT_EQ(std::stod(Pref(game, "backgroundId")), 0.0) << "the picture is shown once";
    EXPECT_EQ(Text(game, "Canvas/HeroPanel/Level"), "1");
    Screenshot(game, "hero-panel.png");
    ASSERT_EQ(game.Do(Click("Canvas/Back")), "");
    ASSERT_TRUE(ReachesScene(game, "World"));
    game.Do(R"({"cmd":"step","frames":3})");
    EXPECT_EQ(HeroCell(game), std::make_pair(-5, -2)) << "the hero comes back where it went in";

    // The camera follows drags but stops short of its bounds (each frame of these drags moves
    // it 0.19 units; a frame's move that would reach a bound is dropped).
    for (int i = 0; i < 6; ++i)
      ASSERT_EQ(game.Do(R"({"cmd":"drag_world","from":[600,300],"to":[700,300]})"), "");
    for (int i = 0; i < 20; ++i)
      ASSERT_EQ(game.Do(R"({"cmd":"drag_world","from":[1000,300],"to":[1000,200]})"), "");
    const auto cam = Position(game, "Main Camera");
    ASSERT_TRUE(cam["ok"].GetBool());
    EXPECT_GT(cam["result"]["x"].GetDouble(), -3.5);
    EXPECT_LT(cam["result"]["x"].GetDouble(), -3.3);
    EXPECT_LT(cam["result"]["y"].GetDouble(), 19.0);
    EXPECT_GT(cam["result"]["y"].GetDouble(), 18.8);
    Screenshot(game, "world-north.png");
    EXPECT_EQ(game.Quit(), 0);
  }

  // The realm, killed and started again, still has the explored cells.
  ASSERT_EQ(realm_->Stop(SIGKILL) != 0, true);
  realm_.reset();
  RealmProcess again(tmp.path() / "realm");
  const auto fog = realm::testkit::Http(again.gamePort(), "GET",
                                        "/world/getTilesFog" + again.Auth(accountId, kEmail));
  for (int x : {-3, -2, -1})
    EXPECT_NE(fog.body.find(R"({"x":)" + std::to_string(x) + R"(,"y":-4,"z":0})"),
              std::string::npos)
        << fog.body;
}

}  // namespace
}  // namespace velmora_e2e
