#pragma once
// Shared pieces of the engine core tests: a journal of callbacks, a temporary content folder and
// an engine on the virtual clock that reads from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace coretest {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> entries;
  return entries;
}
inline void Note(std::string entry) {
  Journal().push_back(std::move(entry));
}

// The engine's content folder for a test: scenes and prefabs in a temporary folder.
class TempContent {
 public:
  const std::filesystem::path& root() const { return folder_.path(); }
  void Scene(const std::string& name, const std::string& json) const {
    folder_.Write(std::filesystem::path("scenes") / (name + ".scene.json"), json);
  }
  void Prefab(const std::string& name, const std::string& json) const {
    folder_.Write(std::filesystem::path("prefabs") / (name + ".prefab.json"), json);
  }

 private:
  velmora_test::TempFolder folder_;
};

// An engine on the virtual clock (1/60 s per frame) over a temporary content folder.
class EngineTest : public ::testing::Test {
 protected:
  // Also called again inside a test for a fresh engine per table row.
  void SetUp() override {
    engine_.reset();
    Journal().clear();
    engine::EngineOptions options;
    options.contentRoot = content.root();
    engine_ = std::make_unique<engine::Engine>(options);
  }
  void TearDown() override { engine_.reset(); }
  engine::Engine& engine() { return *engine_; }

  TempContent content;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace coretest
