#pragma once
// A player's session end to end: a spawned velmora-realm, the built game headless against it
// through its driver, and the steps a new player takes to reach the world (accept the privacy
// notice, register, sign in, wait out the loading screen). Waits run the game's frames on its
// virtual clock while the realm answers in real time, so they are bounded by wall time too.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "RealmAddresses.h"
#include "engine/storage/PlayerPrefs.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace velmora_e2e {

class PlayerSession : public ::testing::Test {
 protected:
  static constexpr const char* kEmail = "ivy@example.org";
  static constexpr const char* kPassword = "ivy-lantern-77";

  std::vector<std::string> Settings() const {
    std::vector<std::string> s = RealmAddresses(*realm);
    return s;
  }
  // Starts (or starts again) the game on the data folder.
  GameProcess& StartGame(std::vector<std::string> extra = {}) {
    game.reset();
    auto settings = Settings();
    settings.insert(settings.end(), extra.begin(), extra.end());
    game = std::make_unique<GameProcess>(data, settings);
    return *game;
  }
  // A stored preference of the data folder written before the game starts (a returning player).
  void StorePreference(const std::string& key, const std::string& value) {
    engine::PlayerPrefs::Open(data);
    engine::PlayerPrefs::SetString(key, value);
    engine::PlayerPrefs::Close();
  }

  static std::string SetText(const std::string& path, const std::string& text) {
    return R"({"cmd":"set_text","path":")" + path + R"(","text":)" + Quote(text) + "}";
  }
  static std::string Click(const std::string& path) {
    return R"({"cmd":"click","path":")" + path + R"("})";
  }
  // Runs frames until the text, the screen or the object at the path shows; "" or why not.
  std::string WaitText(const std::string& text, double seconds = 3000) {
    return game->WaitFor("text", text, seconds);
  }
  std::string WaitScene(const std::string& scene, double seconds = 3000) {
    return game->WaitFor("scene", scene, seconds);
  }
  std::string WaitPath(const std::string& path, double seconds = 3000) {
    return game->WaitFor("path", path, seconds);
  }
  std::string Scene() {
    auto d = game->Call(R"({"cmd":"scene"})");
    return d["result"].IsString() ? d["result"].GetString() : "";
  }
  std::string Text(const std::string& path) {
    auto d = game->Call(R"({"cmd":"text","path":")" + path + R"("})");
    return d["ok"].GetBool() && d["result"].IsString() ? d["result"].GetString() : "(none)";
  }
  std::string Pref(const std::string& key) {
    auto d = game->Call(R"({"cmd":"prefs","key":")" + key + R"("})");
    return d["result"].IsString() ? d["result"].GetString() : "(not a text)";
  }
  // Whether the object at the path is shown.
  bool Shown(const std::string& path) {
    auto d = game->Call(R"({"cmd":"find","path":")" + path + R"("})");
    if (!d["ok"].GetBool()) return false;
    const auto& r = d["result"];
    const auto& o = r.IsArray() ? (r.Empty() ? r : r[0]) : r;
    return o.IsObject() && o.HasMember("activeInHierarchy") && o["activeInHierarchy"].GetBool();
  }
  std::string Logs() {
    auto d = game->Call(R"({"cmd":"logs"})");
    std::string all;
    for (const auto& line : d["result"].GetArray())
      all += std::string(line["text"].GetString()) + "\n";
    return all;
  }
  void Step(int frames) {
    ASSERT_EQ(game->Do(R"({"cmd":"step","frames":)" + std::to_string(frames) + "}"), "");
  }
  void Advance(double seconds) {
    ASSERT_EQ(game->Do(R"({"cmd":"advance","seconds":)" + std::to_string(seconds) + "}"), "");
  }

  // From the first start: the privacy notice, a new account, the sign-in, the loading screen.
  void RegisterAndReachTheWorld() {
    Step(2);
    ASSERT_EQ(game->Do(Click("PopupCanvas/PrivacyPolicy/Accept")), "");
    ASSERT_EQ(game->Do(Click("Canvas/Login/Register")), "");
    ASSERT_EQ(game->Do(SetText("Canvas/RegistrationWindow/Email", kEmail)), "");
    ASSERT_EQ(game->Do(SetText("Canvas/RegistrationWindow/Password", kPassword)), "");
    ASSERT_EQ(game->Do(Click("Canvas/RegistrationWindow/Create")), "");
    ASSERT_EQ(WaitText("Registration success"), "");
    SignIn();
  }
  void SignIn(const std::string& arriveOn = "World") {
    ASSERT_EQ(game->Do(SetText("Canvas/Login/Email", kEmail)), "");
    ASSERT_EQ(game->Do(SetText("Canvas/Login/Password", kPassword)), "");
    ASSERT_EQ(game->Do(Click("Canvas/Login/SignIn")), "");
    ASSERT_EQ(WaitScene(arriveOn), "") << Logs();
  }

  realm::testkit::TempDir tmp;
  std::filesystem::path data = tmp.path() / "game";
  std::unique_ptr<realm::testkit::RealmProcess> realm =
      std::make_unique<realm::testkit::RealmProcess>(tmp.path() / "realm");
  std::unique_ptr<GameProcess> game;
};

}  // namespace velmora_e2e
