// Every screen of the game in a real window: the CPU time of one frame (events, the engine's
// frame, drawing and showing it) at 1280x720 and at 2560x1440. Each frame is drawn in full, as
// when something on the screen moves. The process CPU clock counts every thread, so a renderer
// that draws on threads of its own is counted too.
//
// Needs a display; without one, run it as
//   xvfb-run -s "-screen 0 2560x1440x24" build/release/bench/client/app/window_frame_bench
// Counters: cpu_ms (CPU per frame) and ratio (cpu_ms over the target: 8 ms at 1280x720, 16 ms at
// 2560x1440; at most 1 meets it).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "FrameBenchSupport.h"

namespace {

void BM_WindowFrame(benchmark::State& state, const char* scene, int width, int height) {
  bench::WindowedScreen screen;
  std::string error;
  if (!screen.Open(scene, width, height, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  screen.Warm(30);
  const double before = bench::ProcessCpuSeconds();
  for (auto _ : state) screen.DrawOneFrame();
  const double cpuMs =
      (bench::ProcessCpuSeconds() - before) * 1000.0 / static_cast<double>(state.iterations());
  const double target = width > 1280 ? 16.0 : 8.0;
  state.counters["cpu_ms"] = cpuMs;
  state.counters["ratio"] = cpuMs / target;
}

// The hero walking across the showcase: each frame the window draws what changed.
void BM_WindowFrameWithAWalkingHero(benchmark::State& state, int width, int height) {
  bench::WindowedScreen screen;
  std::string error;
  if (!screen.Open("Showcase", width, height, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  screen.Warm(30);
  engine::GameObject* hero = engine::GameObject::Find("Player");
  if (!hero) {
    state.SkipWithError("the showcase has no Player");
    return;
  }
  const engine::Vector3 start = hero->transform().position();
  int step = 0, drawn = 0;
  const double before = bench::ProcessCpuSeconds();
  for (auto _ : state) {
    hero->transform().SetPosition(
        {start.x + static_cast<float>(step++ % 120) * 0.02f, start.y, start.z});
    drawn += screen.DrawChangedFrame() ? 1 : 0;
  }
  const double cpuMs =
      (bench::ProcessCpuSeconds() - before) * 1000.0 / static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpuMs;
  state.counters["ratio"] = cpuMs / (width > 1280 ? 16.0 : 8.0);
  state.counters["drawn_share"] =
      static_cast<double>(drawn) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_WindowFrameWithAWalkingHero, 1280x720, 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_WindowFrameWithAWalkingHero, 2560x1440, 2560, 1440)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

#define VELMORA_SCREEN(NAME)                                             \
  BENCHMARK_CAPTURE(BM_WindowFrame, NAME##_1280x720, #NAME, 1280, 720)   \
      ->Unit(benchmark::kMillisecond)                                    \
      ->MinTime(1.0);                                                    \
  BENCHMARK_CAPTURE(BM_WindowFrame, NAME##_2560x1440, #NAME, 2560, 1440) \
      ->Unit(benchmark::kMillisecond)                                    \
      ->MinTime(1.0)

VELMORA_SCREEN(Auth);
VELMORA_SCREEN(LoadScene);
VELMORA_SCREEN(World);
VELMORA_SCREEN(Castle);
VELMORA_SCREEN(Arena);
VELMORA_SCREEN(Battle);
VELMORA_SCREEN(Vendor);
VELMORA_SCREEN(Inventory);
VELMORA_SCREEN(Character);
VELMORA_SCREEN(Skills);
VELMORA_SCREEN(Showcase);

}  // namespace
