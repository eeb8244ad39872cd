#pragma once
// Shared set-up of the game-code tests of every client layer: a temporary content folder holding
// an empty scene for every screen name, an engine on the virtual clock reading from it, and the
// process-wide game state reset before and after each test (preferences stay in memory: they are
// never opened on a file).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TempFolder.h"
#include "client/state/GameState.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"

namespace velmora_test {

inline constexpr const char* kScreens[] = {"Auth",      "LoadScene", "World",  "Castle",
                                           "Arena",     "Battle",    "Vendor", "Inventory",
                                           "Character", "Skills"};

// The game state as a fresh process has it, and no stored preferences.
inline void ResetGameState() {
  velmora::GameState::Reset();
  engine::PlayerPrefs::DeleteAll();
}

class GameTest : public ::testing::Test {
 protected:
  // The component types the suite's scene and prefab files name (types a test adds by hand
  // register themselves); the suites of each layer register their own.
  virtual void RegisterComponents() {}

  void SetUp() override {
    RegisterComponents();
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
