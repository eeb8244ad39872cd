#pragma once
// Shared set-up of the game-code tests: a temporary content folder holding an empty scene for
// every screen name, an engine on the virtual clock reading from it, and the process-wide game
// state reset before each test (preferences stay in memory: they are never opened on a file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "client/app/GameComponents.h"
#include "client/core/FireAuth.h"
#include "client/core/LoadingScript.h"
#include "client/core/MainController.h"
#include "client/core/Singleton.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"

namespace velmora_test {

inline constexpr const char* kScreens[] = {"Auth",      "LoadScene", "World",  "Castle",
                                           "Arena",     "Battle",    "Vendor", "Inventory",
                                           "Character", "Skills"};

class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("velmora-game-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_ / "scenes");
    std::filesystem::create_directories(path_ / "prefabs");
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  void Write(const std::filesystem::path& rel, const std::string& text) const {
    std::ofstream(path_ / rel) << text;
  }

 private:
  std::filesystem::path path_;
};

// The game state as a fresh process has it.
inline void ResetGameState() {
  velmora::MainController::character = nullptr;
  velmora::MainController::battle = nullptr;
  velmora::MainController::Party = nullptr;
  velmora::MainController::PlayerPosition = nullptr;
  velmora::FireAuth::VelmoraToken.reset();
  velmora::FireAuth::id.reset();
  velmora::FireAuth::signInByItself = true;
  velmora::FireAuth::notice.clear();
  velmora::LoadingScript::loadingList.clear();
  velmora::Singleton::InstanceResourceManager = nullptr;
  engine::PlayerPrefs::DeleteAll();
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora::RegisterGameComponents();
    ResetGameState();
    for (const char* screen : kScreens)
      content_.Write(std::string("scenes/") + screen + ".scene.json", R"({"objects": []})");
    engine::EngineOptions options;
    options.contentRoot = content_.path();
    engine_ = std::make_unique<engine::Engine>(options);
  }
  void TearDown() override {
    engine_.reset();
    ResetGameState();
  }

  engine::Engine& engine() { return *engine_; }
  std::string Scene() const { return engine::SceneManager::GetActiveScene().name(); }
  // Loads a screen the way the game does (after a frame) and runs that frame.
  void Open(const std::string& screen) {
    engine::SceneManager::LoadScene(screen);
    engine_->Step(1);
  }
  // Log lines written since the mark.
  std::uint64_t LogMark() const {
    auto lines = engine::log::RecentLines();
    return lines.empty() ? 0 : lines.back().seq;
  }
  static bool Logged(std::uint64_t since, const std::string& text) {
    for (const auto& line : engine::log::RecentLines(since))
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }

  TempFolder content_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace velmora_test
