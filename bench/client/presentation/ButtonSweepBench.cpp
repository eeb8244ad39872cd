// What the click sweep costs the frame it runs in (every half second): a walk over the loaded
// screen's whole tree when every button already has its click, on the largest screens.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "client/app/GameComponents.h"
#include "client/presentation/ButtonSounds.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

void BM_SweepWithEveryButtonClicking(benchmark::State& state, const char* scene) {
  velmora::RegisterGameComponents();
  engine::EngineOptions options;
  options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  auto engine = std::make_unique<engine::Engine>(options);
  engine->LoadSceneNow(scene);
  auto& holder = engine::GameObject::Create("Holder");
  auto& sounds = holder.AddComponent<velmora::ButtonSounds>();
  const int buttons = sounds.Sweep();
  for (auto _ : state) benchmark::DoNotOptimize(sounds.Sweep());
  state.counters["buttons"] = buttons;
}
BENCHMARK_CAPTURE(BM_SweepWithEveryButtonClicking, Character, "Character")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SweepWithEveryButtonClicking, Rewards, "Rewards")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SweepWithEveryButtonClicking, World, "World")->Unit(benchmark::kMicrosecond);

}  // namespace
