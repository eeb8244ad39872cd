// Codec cost on a big battle state, beside a plain DOM parse of the same text.
// Target: decode + encode costs at most 1.5x the plain parse.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

#include "SampleBattle.h"
#include "protocol/Json.h"

namespace {

// Measures JSON decoding, encoding and the two together against a bare RapidJSON parse, all on one
// shared text. That text is encoded on the first call and kept for the process; each benchmark
// fetches it before its loop, so building it is never timed.
const std::string& BattleText() {
  static const std::string text = velmora::Encode(velmora::sample::MakeBattle());
  return text;
}

void PlainDomParse(benchmark::State& state) {
  const std::string& text = BattleText();
  for (auto _ : state) {
    // A new document each pass puts its allocation and release inside the measured time.
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(document.HasParseError());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(PlainDomParse);

void DecodeBattle(benchmark::State& state) {
  const std::string& text = BattleText();
  for (auto _ : state) {
    auto battle = velmora::Decode<velmora::Battle>(text);
    benchmark::DoNotOptimize(battle.get());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(DecodeBattle);

void EncodeBattle(benchmark::State& state) {
  const std::string& text = BattleText();
  // Decoded once outside the loop, leaving only the encoding to be timed.
  auto battle = velmora::Decode<velmora::Battle>(text);
  for (auto _ : state) {
    std::string out = velmora::Encode(*battle);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(EncodeBattle);

void DecodeAndEncodeBattle(benchmark::State& state) {
  const std::string& text = BattleText();
  for (auto _ : state) {
    auto battle = velmora::Decode<velmora::Battle>(text);
    std::string out = velmora::Encode(*battle);
    benchmark::DoNotOptimize(out.data());
  }
  // The text counts once per pass although it is both read and written, so rates compare directly
  // with PlainDomParse: if that runs at 300 MB/s, the 1.5x target needs at least 200 MB/s here.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
  state.counters["bytes"] = double(text.size());
}
BENCHMARK(DecodeAndEncodeBattle);

}  // namespace
