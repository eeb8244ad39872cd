#pragma once
// A game session for the sign-in and message tests: a temp data folder with real preference,
// credential and log files, the configuration values pointing at the test's peers, an engine on
// the virtual clock and the service host, both restartable as a new start of the game.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "TempFolder.h"
#include "client/core/Configuration.h"
#include "client/core/CoreComponents.h"
#include "client/core/SessionComponents.h"
#include "client/social/SocialComponents.h"
#include "client/net/NetComponents.h"
#include "client/presentation/PresentationComponents.h"
#include "client/state/GameState.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Settings.h"
#include "engine/ui/UiComponents.h"
#include "services/DeviceClock.h"
#include "services/ServiceHost.h"

namespace velmora_test {

class SessionFixture : public ::testing::Test {
 protected:
  SessionFixture() {
    velmora::GameState::Reset();
    engine::Settings::Clear();
    engine::Settings::Set("dataDir", dir.path().string());
    engine::Settings::Set("contentRoot", VELMORA_SOURCE_DIR "/content");
    engine::log::Init(dir.path());
    engine::PlayerPrefs::Open(dir.path());
    engine::CredentialStore::Open(dir.path());
    engine::ui::RegisterUiComponents();
    velmora::RegisterCoreComponents();
    velmora::RegisterNetComponents();
    velmora::RegisterSessionComponents();
    // The network holder of the sign-in screen also carries the music and the tips.
    velmora::RegisterPresentationComponents();
    velmora::RegisterSocialComponents();  // the network holder's party invitation window
    services::DeviceClock::Set([this] { return now; });
    Mark();
  }
  ~SessionFixture() override {
    Stop();
    services::DeviceClock::Set(nullptr);
    engine::CredentialStore::Close();
    engine::PlayerPrefs::Close();
    engine::log::Shutdown();
    engine::Settings::Clear();
    velmora::GameState::Reset();
  }

  // Takes the configuration values set so far, then starts the engine and the services.
  void Start() {
    velmora::Configuration::Load();
    engine::EngineOptions options;
    options.contentRoot = engine::Settings::GetOr("contentRoot", VELMORA_SOURCE_DIR "/content");
    engine_ = std::make_unique<engine::Engine>(options);
    host_ = std::make_unique<services::ServiceHost>(*engine_);
  }
  void Stop() {
    host_.reset();
    engine_.reset();
  }
  void Restart() {
    Stop();
    Start();
  }
  engine::Engine& engine() { return *engine_; }

  // Runs frames until `done` holds or `seconds` of real time pass (answers of real peers take
  // real time; the game's own timers run on the virtual clock meanwhile).
  bool RunUntil(const std::function<bool()>& done, double seconds = 15) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine_->RunFrame();
    }
    return true;
  }

  // Logged() looks only at lines written after the last Mark() (made when the test starts).
  void Mark() {
    const auto lines = engine::log::RecentLines(mark_);
    if (!lines.empty()) mark_ = lines.back().seq;
  }
  bool Logged(const std::string& text) const {
    for (const auto& line : engine::log::RecentLines(mark_))
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }

  std::string ReadFile(const std::string& name) const {
    std::ifstream in(dir.path() / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempFolder dir;
  std::uint64_t mark_ = 0;
  std::int64_t now = 1'800'000'000;  // the device clock

 private:
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<services::ServiceHost> host_;
};

}  // namespace velmora_test
