#pragma once
// A screen of the game loaded from the content folder and shown in a real window, for the frame
// benchmarks; and the process's CPU clock and memory.
#include <sys/resource.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "client/app/GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Settings.h"

namespace bench {

inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class WindowedScreen {
 public:
  WindowedScreen() = default;
  WindowedScreen(const WindowedScreen&) = delete;
  WindowedScreen& operator=(const WindowedScreen&) = delete;
  ~WindowedScreen() {
    if (engine_) engine::render::Detach();
    engine_.reset();
    window_.reset();
    engine::PlayerPrefs::Close();
    std::error_code ec;
    if (!data_.empty()) std::filesystem::remove_all(data_, ec);
  }

  bool Open(const std::string& scene, int width, int height, std::string& error) {
    const auto content = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    data_ = std::filesystem::temp_directory_path() /
            ("velmora-frame-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data_);
    engine::PlayerPrefs::Open(data_);
    // VELMORA_BENCH_RENDERER=accelerated|software|auto picks the window's renderer.
    if (const char* r = std::getenv("VELMORA_BENCH_RENDERER")) engine::Settings::Set("renderer", r);
    velmora::RegisterGameComponents();
    engine::render::RegisterComponents();
    window_.emplace();
    if (!window_->Open("Velmora frame benchmark", width, height, error)) {
      error = "no window (" + error + "); run under xvfb-run -s \"-screen 0 2560x1440x24\"";
      return false;
    }
    engine::EngineOptions options;
    options.realClock = true;
    options.contentRoot = content;
    engine_.emplace(options);
    engine::render::Attach(*engine_);
    try {
      engine_->LoadSceneNow(scene);
    } catch (const std::exception& e) {
      error = "scene " + scene + " did not load: " + e.what();
      return false;
    }
    return true;
  }

  void Warm(int frames) {
    for (int i = 0; i < frames; ++i) DrawOneFrame();
  }

  // One frame drawn in full, as if everything on the screen had changed.
  void DrawOneFrame() {
    if (!window_ || !engine_) return;
    window_->PumpEvents(*engine_);
    engine_->RunFrame();
    window_->DrawFrame(/*force=*/true);
  }

  // One frame as the window draws it: only what changed. True when something was drawn.
  bool DrawChangedFrame() {
    if (!window_ || !engine_) return false;
    window_->PumpEvents(*engine_);
    engine_->RunFrame();
    return window_->DrawFrame();
  }

 private:
  std::filesystem::path data_;
  std::optional<engine::render::Window> window_;
  std::optional<engine::Engine> engine_;
};

}  // namespace bench
