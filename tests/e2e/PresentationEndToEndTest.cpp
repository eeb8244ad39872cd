// The tips, the settings and the feedback end to end: the built game, headless through its
// driver, against a spawned velmora-realm, played as a new player would.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GameProcess.h"
#include "RealmAddresses.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace velmora_e2e {
namespace {

using realm::testkit::RealmProcess;

constexpr const char* kEmail = "maren@example.org";
constexpr const char* kPassword = "maren-secret-42";
// The network holder made from its prefab on the sign-in screen carries the panel.
constexpr const char* kPanel = "ResourceManger(Clone)/Canvas/TutorialPanel";
const std::string kTipWindow = std::string(kPanel) + "/Window";
constexpr const char* kSettings = "Canvas/Window";

class PresentationEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Settings(const RealmProcess& realm) const {
    std::vector<std::string> s = RealmAddresses(realm);
    s.push_back("tutorial=on");
    return s;
  }
  static std::string Text(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"text","path":")" + path + R"("})");
    return d["ok"].GetBool() && d["result"].IsString() ? d["result"].GetString() : "";
  }
  static bool Shown(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"find","path":")" + path + R"("})");
    return d["ok"].GetBool() && d["result"].IsArray() && !d["result"].Empty() &&
           d["result"][0]["activeInHierarchy"].GetBool();
  }
  static rapidjson::Document Pref(GameProcess& game, const std::string& key) {
    auto d = game.Call(R"({"cmd":"prefs","key":")" + key + R"("})");
    rapidjson::Document v;
    if (d["ok"].GetBool()) v.CopyFrom(d["result"], v.GetAllocator());
    return v;
  }
  static int PrefInt(GameProcess& game, const std::string& key) {
    auto v = Pref(game, key);
    return v.IsInt() ? v.GetInt() : -1;
  }
  static double PrefNumber(GameProcess& game, const std::string& key) {
    auto v = Pref(game, key);
    return v.IsNumber() ? v.GetDouble() : -1;
  }
  // Opens a screen's tips: they show on arrival with the first page.
  static void ExpectTips(GameProcess& game, const std::string& firstTitle) {
    ASSERT_EQ(game.WaitFor("path", kPanel), "") << firstTitle;
    EXPECT_EQ(Text(game, kTipWindow + "/Title"), firstTitle);
    EXPECT_FALSE(Shown(game, kTipWindow + "/PrevButton"));
  }
  static void CloseTips(GameProcess& game) {
    ASSERT_EQ(game.Do(Click(kTipWindow + "/Close")), "");
    ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
    EXPECT_FALSE(Shown(game, kPanel));
  }
  // Runs frames until the object at the path is hidden (a screen's loading cover).
  static bool Hidden(GameProcess& game, const std::string& path) {
    return game.StepUntil([&] { return !Shown(game, path); }, 2000, 3);
  }
  // How loud the game's mix is over the next stretch of frames.
  static double Loudness(GameProcess& game, double seconds) {
    auto d = game.Call(R"({"cmd":"audio","seconds":)" + std::to_string(seconds) + "}");
    return d["ok"].GetBool() && d["result"].IsObject() ? d["result"]["rms"].GetDouble() : -1;
  }
  // The realm's feedback list as the admin command prints it (its exit status and text), once
  // it holds the line or the wait for the sent line has run out.
  std::pair<int, std::string> Feedback(GameProcess& game, const std::string& line) {
    std::pair<int, std::string> listed;
    game.StepUntil(
        [&] {
          listed = realm::testkit::RunRealmCommand(
              {"admin", "--data-dir", (tmp.path() / "realm").string(), "feedback"});
          return listed.second.find(line) != std::string::npos;
        },
        1500);
    return listed;
  }
  static void NoTips(GameProcess& game) {
    ASSERT_EQ(game.Do(R"({"cmd":"step","frames":10})"), "");
    EXPECT_FALSE(Shown(game, kPanel));
  }

  realm::testkit::TempDir tmp;
};

TEST_F(PresentationEndToEnd, ANewPlayerSeesEachScreensTipsOnceAndTheSettingsOutliveARestart) {
  RealmProcess realm(tmp.path() / "realm");
  const auto data = tmp.path() / "game";
  double musicVolume = -1;
  {
    GameProcess game(data, Settings(realm));
    ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
    ASSERT_EQ(game.Do(Click("PopupCanvas/PrivacyPolicy/Accept")), "");
    ASSERT_EQ(game.Do(Click("Canvas/Login/Register")), "");
    ASSERT_EQ(game.Do(SetText("Canvas/RegistrationWindow/Email", kEmail)), "");
    ASSERT_EQ(game.Do(SetText("Canvas/RegistrationWindow/Password", kPassword)), "");
    ASSERT_EQ(game.Do(Click("Canvas/RegistrationWindow/Create")), "");
    ASSERT_EQ(game.WaitFor("text", "Registration success"), "");
    ASSERT_EQ(game.Do(SetText("Canvas/Login/Email", kEmail)), "");
    ASSERT_EQ(game.Do(SetText("Canvas/Login/Password", kPassword)), "");
    ASSERT_EQ(game.Do(R"({"cmd":"toggle","path":"Canvas/Login/RememberMe","on":true})"), "");
    ASSERT_EQ(game.Do(Click("Canvas/Login/SignIn")), "");
    ASSERT_EQ(game.WaitFor("scene", "World"), "");

    // The world's three pages, paged forward to the end and closed.
    ExpectTips(game, "The world map");
    ASSERT_EQ(game.Do(R"({"cmd":"step","frames":40})"), "");  // the window's opening animation
    const auto shots = std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_EQ(game.Do(R"({"cmd":"screenshot","file":")" + (shots / "tutorial-world.png").string() +
                      R"("})"),
              "");
    ASSERT_EQ(game.Do(Click(kTipWindow + "/NextButton")), "");
    EXPECT_EQ(Text(game, kTipWindow + "/Title"), "Castles and hunting grounds");
    ASSERT_EQ(game.Do(Click(kTipWindow + "/NextButton")), "");
    EXPECT_EQ(Text(game, kTipWindow + "/Title"), "Your hero");
    EXPECT_FALSE(Shown(game, kTipWindow + "/NextButton"));
    CloseTips(game);
    EXPECT_EQ(PrefInt(game, "Tutorial_World"), 1);
    EXPECT_GT(Loudness(game, 1), 0.02) << "the world's music plays after the sign-in";

    // The inventory's single page, then back to a world that shows no tips again.
    ASSERT_EQ(game.Do(Click("Canvas/BottomBar/Inventory")), "");
    ASSERT_EQ(game.WaitFor("scene", "Inventory"), "");
    ExpectTips(game, "Your bag");
    EXPECT_FALSE(Shown(game, kTipWindow + "/NextButton"));
    CloseTips(game);
    ASSERT_TRUE(Hidden(game, "Canvas/LoadingWindow"));
    ASSERT_EQ(game.Do(Click("Canvas/Back")), "");
    ASSERT_EQ(game.WaitFor("scene", "World"), "");
    NoTips(game);
    ASSERT_EQ(game.Do(Click("Canvas/BottomBar/Inventory")), "");
    ASSERT_EQ(game.WaitFor("scene", "Inventory"), "");
    NoTips(game);
    ASSERT_TRUE(Hidden(game, "Canvas/LoadingWindow"));
    ASSERT_EQ(game.Do(Click("Canvas/Back")), "");
    ASSERT_EQ(game.WaitFor("scene", "World"), "");

    // The settings, from the gear of the world: mute, the music slider, a feedback line.
    ASSERT_EQ(game.Do(Click("Canvas/SettingsButton")), "");
    ASSERT_EQ(game.WaitFor("scene", "Settings"), "");
    ASSERT_EQ(game.Do(R"({"cmd":"step","frames":40})"), "");  // the window's opening animation
    EXPECT_EQ(Text(game, std::string(kSettings) + "/Version"), "Version: 1.0.8");
    EXPECT_EQ(
        game.Do(R"({"cmd":"screenshot","file":")" + (shots / "settings.png").string() + R"("})"),
        "");
    EXPECT_DOUBLE_EQ(PrefNumber(game, "MusicVolume"), 0.5) << "the first start's default";
    ASSERT_EQ(game.Do(std::string(R"({"cmd":"toggle","path":")") + kSettings +
                      R"(/SoundSwitch/Off","on":true})"),
              "");
    EXPECT_EQ(PrefInt(game, "SoundMute"), 1);
    Loudness(game, 0.1);  // the music's ramp down
    EXPECT_EQ(Loudness(game, 1), 0) << "mute silences the music";
    ASSERT_EQ(game.Do(std::string(R"({"cmd":"drag","from":")") + kSettings +
                      R"(/SliderMusic","to":")" + kSettings + R"(/FeedbackCaption"})"),
              "");
    musicVolume = PrefNumber(game, "MusicVolume");
    EXPECT_GT(musicVolume, 0.05);
    EXPECT_LT(musicVolume, 0.4) << "dragged left of the middle";
    ASSERT_EQ(game.Do(SetText(std::string(kSettings) + "/Message", "The castle tune is lovely")),
              "");
    ASSERT_EQ(game.Do(Click(std::string(kSettings) + "/Send")), "");
    EXPECT_EQ(Text(game, std::string(kSettings) + "/Message"), "") << "the line is sent";
    ASSERT_EQ(game.Do(R"({"cmd":"step","frames":30})"), "");
    // The realm keeps it for its maintainers, who list it with the admin command.
    const auto [status, listed] = Feedback(game, "The castle tune is lovely");
    EXPECT_EQ(status, 0) << listed;
    EXPECT_NE(listed.find("The castle tune is lovely"), std::string::npos) << listed;
    ASSERT_EQ(game.Do(Click(std::string(kSettings) + "/Back")), "");
    ASSERT_EQ(game.WaitFor("scene", "World"), "");
    NoTips(game);

    // A battle's three pages.
    ASSERT_EQ(game.Do(R"({"cmd":"call","path":"ScenesManager","component":"ScenesManager",)"
                      R"("method":"RegistartionToBattle","arg":"Bot"})"),
              "");
    ASSERT_EQ(game.WaitFor("scene", "Battle"), "");
    ExpectTips(game, "A round");
    CloseTips(game);
    EXPECT_EQ(PrefInt(game, "Tutorial_Battle"), 1);
    EXPECT_EQ(game.Quit(), 0);
  }
  {
    // The next start (the hero is still unnamed, so it counts as a first one) keeps the volumes
    // and the mute the player chose, and the world shows no tips.
    GameProcess game(data, Settings(realm));
    ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
    EXPECT_EQ(PrefInt(game, "SoundMute"), 1);
    EXPECT_DOUBLE_EQ(PrefNumber(game, "MusicVolume"), musicVolume);
    EXPECT_DOUBLE_EQ(PrefNumber(game, "SoundVolume"), 0.5);
    ASSERT_EQ(game.WaitFor("scene", "World"), "");
    NoTips(game);
    EXPECT_EQ(game.Quit(), 0);
  }
}

// The device's language for the game started while it is set.
class DeviceLanguage {
 public:
  explicit DeviceLanguage(const char* locale) {
    if (const char* was = std::getenv("LC_ALL")) was_ = was;
    setenv("LC_ALL", locale, 1);
  }
  ~DeviceLanguage() {
    if (was_) {
      setenv("LC_ALL", was_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> was_;
};

std::string Key(const std::string& name, bool shift = false) {
  return R"({"cmd":"key","key":")" + name + R"(","shift":)" + (shift ? "true" : "false") + "}";
}

std::string Focused(GameProcess& game) {
  auto d = game.Call(R"({"cmd":"focused"})");
  return d["ok"].GetBool() && d["result"].IsString() ? d["result"].GetString() : "";
}

// Presses Tab until the focus is on the object at the path; false when a whole round of the
// window's widgets passed without it.
bool TabTo(GameProcess& game, const std::string& path) {
  for (int i = 0; i < 40; ++i) {
    if (game.Do(Key("Tab")) != "") return false;
    if (Focused(game) == path) return true;
  }
  return false;
}

TEST_F(PresentationEndToEnd, OnARussianDeviceTheTipsAndEverySettingArePlayedFromTheKeyboard) {
  RealmProcess realm(tmp.path() / "realm");
  const DeviceLanguage russian("ru_RU.UTF-8");
  GameProcess game(tmp.path() / "game", Settings(realm));
  ASSERT_EQ(RegisterAndSignIn(game, kEmail, kPassword), "");
  ASSERT_EQ(game.WaitFor("scene", "World"), "");

  // The world's tips, in Russian, paged and closed with the keys.
  ExpectTips(game, "Карта мира");
  ASSERT_EQ(game.Do(R"({"cmd":"step","frames":40})"), "");  // the window's opening animation
  const auto shots = std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(shots);
  EXPECT_EQ(game.Do(R"({"cmd":"screenshot","file":")" + (shots / "tutorial-world-ru.png").string() +
                    R"("})"),
            "");
  EXPECT_NE(Text(game, kTipWindow + "/BodyView/Viewport/Body").find("туман"), std::string::npos);
  std::set<std::string> reached;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(game.Do(Key("Tab")), "");
    reached.insert(Focused(game));
  }
  for (const char* control : {"ScrollUp", "ScrollDown", "NextButton", "Close"})
    EXPECT_EQ(reached.count(kTipWindow + "/" + control), 1u) << control;
  ASSERT_TRUE(TabTo(game, kTipWindow + "/NextButton"));
  ASSERT_EQ(game.Do(Key("Enter")), "");
  EXPECT_EQ(Text(game, kTipWindow + "/Title"), "Замки и охотничьи угодья");
  ASSERT_TRUE(TabTo(game, kTipWindow + "/PrevButton")) << "the way back is shown now";
  ASSERT_EQ(game.Do(Key("Space")), "");
  EXPECT_EQ(Text(game, kTipWindow + "/Title"), "Карта мира");
  ASSERT_EQ(game.Do(Key("Escape")), "");
  ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
  EXPECT_FALSE(Shown(game, kPanel));
  EXPECT_EQ(PrefInt(game, "Tutorial_World"), 1);

  // From the world to the settings with the keyboard alone.
  ASSERT_TRUE(Hidden(game, "Canvas/LoadingWindow"));
  ASSERT_TRUE(TabTo(game, "Canvas/SettingsButton")) << "the gear is reached from the world";
  ASSERT_EQ(game.Do(Key("Enter")), "");
  ASSERT_EQ(game.WaitFor("scene", "Settings"), "");
  ASSERT_EQ(game.Do(R"({"cmd":"step","frames":40})"), "");
  const std::string window = kSettings;
  reached.clear();
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(game.Do(Key("Tab")), "");
    reached.insert(Focused(game));
  }
  for (const char* control : {"SoundSwitch/On", "SoundSwitch/Off", "SliderSound", "SliderMusic",
                              "Message", "Send", "RewardedVideo", "Advert", "SignOut", "Back"})
    EXPECT_EQ(reached.count(window + "/" + control), 1u) << control;

  ASSERT_TRUE(TabTo(game, window + "/SoundSwitch/Off"));
  ASSERT_EQ(game.Do(Key("Space")), "");
  EXPECT_EQ(PrefInt(game, "SoundMute"), 1);
  ASSERT_TRUE(TabTo(game, window + "/SoundSwitch/On"));
  ASSERT_EQ(game.Do(Key("Space")), "");
  EXPECT_EQ(PrefInt(game, "SoundMute"), 0);
  ASSERT_TRUE(TabTo(game, window + "/SliderSound"));
  ASSERT_EQ(game.Do(Key("Right")), "");
  EXPECT_NEAR(PrefNumber(game, "SoundVolume"), 0.6, 1e-4);
  ASSERT_TRUE(TabTo(game, window + "/SliderMusic"));
  ASSERT_EQ(game.Do(Key("Left")), "");
  ASSERT_EQ(game.Do(Key("Left")), "");
  EXPECT_NEAR(PrefNumber(game, "MusicVolume"), 0.3, 1e-4);
  EXPECT_NEAR(PrefNumber(game, "SoundVolume"), 0.6, 1e-4) << "the music slider leaves the sounds";
  ASSERT_TRUE(TabTo(game, window + "/Message"));
  ASSERT_EQ(game.Do(R"({"cmd":"type","text":"Sent from the keyboard"})"), "");
  ASSERT_EQ(game.Do(Key("Enter")), "");  // the window's default button sends it
  EXPECT_EQ(Text(game, window + "/Message"), "") << "the line is sent";
  ASSERT_EQ(game.Do(R"({"cmd":"step","frames":30})"), "");
  const auto [status, listed] = Feedback(game, "Sent from the keyboard");
  EXPECT_EQ(status, 0) << listed;
  EXPECT_NE(listed.find("Sent from the keyboard"), std::string::npos) << listed;
  ASSERT_EQ(game.Do(Key("Escape")), "");
  ASSERT_EQ(game.WaitFor("scene", "World"), "");
  EXPECT_EQ(game.Quit(), 0);
}

}  // namespace
}  // namespace velmora_e2e
