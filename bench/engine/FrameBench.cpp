// One frame over 10 000 objects, each with one component that overrides Update.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

// Fills an engine with objects that each carry one Spinner and times whole frames over them.
// Update does a single addition, so little of the measured time is the component's own work.
class Spinner : public engine::Component {
 public:
  float angle = 0;
  void Update() override { angle += 1.5f; }
};

void BM_FrameOverUpdateComponents(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  engine::Engine engine;
  for (int i = 0; i < count; ++i) engine::GameObject::Create("Object").AddComponent<Spinner>();
  engine.RunFrame();  // Start runs once, outside the measurement
  for (auto _ : state) engine.RunFrame();
  // Inverting the rate turns callbacks per second into seconds per callback: a 100 us frame over
  // 10 000 objects shows as 10 ns.
  state.counters["time_per_callback"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameOverUpdateComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
