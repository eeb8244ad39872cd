// What checking a cached bundle before it is opened costs: hashing a 50 MB bundle file read from
// disk in pieces (the page cache warm after the first run), against the opening alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <random>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/Hash128.h"
#include "realm/testkit/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBundleBytes = 50u << 20;
constexpr int kFiles = 50;

// A 50 MB bundle of incompressible pictures, built once.
struct Bundle {
  realm::testkit::TempDir dir;
  fs::path file = dir.path() / "items.bundle";
  Bundle() {
    const fs::path src = dir.path() / "src";
    fs::create_directories(src);
    std::mt19937_64 random(11);
    std::string bytes(kBundleBytes / kFiles, '\0');
    for (int i = 0; i < kFiles; ++i) {
      for (std::size_t k = 0; k + 8 <= bytes.size(); k += 8) {
        const std::uint64_t v = random();
        std::memcpy(bytes.data() + k, &v, 8);
      }
      std::ofstream(src / (std::to_string(1000 + i) + ".png"), std::ios::binary) << bytes;
    }
    std::string error;
    if (!engine::assets::BuildBundle(src, file, file.string() + ".manifest", "items", {}, &error))
      throw std::runtime_error(error);
  }
};

Bundle& Shared() {
  static Bundle bundle;
  return bundle;
}

void BM_HashCachedBundle50MB(benchmark::State& state) {
  Bundle& b = Shared();
  for (auto _ : state) {
    auto hash = engine::assets::Hash128::OfFile(b.file);
    if (!hash) state.SkipWithError("the bundle could not be read");
    benchmark::DoNotOptimize(hash);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(b.file)));
}
BENCHMARK(BM_HashCachedBundle50MB)->Unit(benchmark::kMillisecond);

void BM_OpenCachedBundle50MB(benchmark::State& state) {
  Bundle& b = Shared();
  for (auto _ : state) {
    std::string error;
    auto bundle = engine::assets::AssetBundle::LoadFromFile(b.file, &error);
    if (!bundle) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(bundle);
  }
}
BENCHMARK(BM_OpenCachedBundle50MB)->Unit(benchmark::kMillisecond);

}  // namespace
