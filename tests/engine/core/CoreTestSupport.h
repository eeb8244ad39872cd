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

class TempContent {
 public:
  TempContent() {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() /
            ("velmora-core-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(root_ / "scenes");
    std::filesystem::create_directories(root_ / "prefabs");
  }
  ~TempContent() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& root() const { return root_; }
  void Scene(const std::string& name, const std::string& json) const {
    Write(root_ / "scenes" / (name + ".scene.json"), json);
  }
  void Prefab(const std::string& name, const std::string& json) const {
    Write(root_ / "prefabs" / (name + ".prefab.json"), json);
  }

 private:
  static void Write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  std::filesystem::path root_;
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
