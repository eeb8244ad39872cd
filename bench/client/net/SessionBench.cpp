// One frame's work of the real-time session on a pushed battle: the envelope is read and applied
// to the game state (a battle of ten fighters with their round records).
// Target: under 1 ms per envelope (about 140 KB of text), a small part of a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "SampleBattle.h"
#include "client/core/MainController.h"
#include "client/net/WebsoketManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "protocol/Json.h"

namespace {

std::string BattleEnvelope() {
  velmora::VelmoraMessage message;
  message.command = velmora::Command::BATTLE;
  message.code = velmora::Code::SUCCESS;
  message.battle = std::make_shared<velmora::Battle>(velmora::sample::MakeBattle());
  return velmora::EncodeAs(message, {.ignoreNulls = true});
}

void ReadAndApplyBattle(benchmark::State& state) {
  const std::string text = BattleEnvelope();
  engine::Engine engine;
  auto& holder = engine::GameObject::Create("ResourceManger");
  auto& session = holder.AddComponent<velmora::WebsoketManager>();
  for (auto _ : state) {
    auto message = velmora::Decode<velmora::VelmoraMessage>(text);
    session.RunComand(*message);
    benchmark::DoNotOptimize(velmora::MainController::battle.get());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
  velmora::MainController::battle = nullptr;
}
BENCHMARK(ReadAndApplyBattle)->Unit(benchmark::kMicrosecond);

}  // namespace
