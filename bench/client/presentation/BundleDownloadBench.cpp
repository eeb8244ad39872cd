// Downloading, verifying and saving a 50 MB bundle served by the realm's file store on loopback,
// pumped once per frame at 60 frames per second as the game pumps it: the bundle's transfer, its
// content-hash check and its save (MBps, next to its target of 300 MB/s), and the whole pipeline
// with the three small lookups before it (address of the manifest, address of the bundle, the
// manifest; pipeline_MBps), which cost a few frames whatever the bundle's size. The saved container
// is then opened to prove it whole (not timed). The memory the download adds at its peak is shown
// as a share of the bundle's size, next to its target of 0.2 (the realm runs in this process too,
// so its share of the work counts).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "PeakMemory.h"
#include "client/presentation/CloudFileStore.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/ContentHasher.h"
#include "engine/net/HttpClient.h"
#include "realm/cloud/CloudModule.h"
#include "realm/testkit/InProcessRealm.h"
#include "realm/testkit/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBundleBytes = 50u << 20;
constexpr int kFiles = 50;
constexpr double kTargetMBps = 300;
constexpr double kTargetPeakShare = 0.2;
constexpr auto kFrame = std::chrono::microseconds(16667);

// Incompressible pictures, so the container is as large as its content.
void MakeSources(const fs::path& folder) {
  std::mt19937_64 random(7);
  fs::create_directories(folder);
  std::string bytes(kBundleBytes / kFiles, '\0');
  for (int i = 0; i < kFiles; ++i) {
    for (std::size_t k = 0; k + 8 <= bytes.size(); k += 8) {
      const std::uint64_t v = random();
      std::memcpy(bytes.data() + k, &v, 8);
    }
    std::ofstream(folder / (std::to_string(1000 + i) + ".png"), std::ios::binary) << bytes;
  }
}

// Pumps once per frame, 60 frames a second, until the answer is in; the body stays in the
// operation.
const std::string& Fetch(engine::net::HttpClient& http,
                         const std::shared_ptr<engine::net::HttpOperation>& op) {
  auto next = std::chrono::steady_clock::now();
  while (!op->isDone()) {
    http.Pump();
    next += kFrame;
    std::this_thread::sleep_until(next);
  }
  if (!op->response().Ok()) throw std::runtime_error(op->response().error);
  return op->response().body;
}

void BM_DownloadVerifySave50MB(benchmark::State& state) {
  realm::testkit::TempDir dir;
  MakeSources(dir.path() / "src");
  std::string error;
  const fs::path out = dir.path() / "store/Itmes/items";
  if (!engine::assets::BuildBundle(dir.path() / "src", out, out.string() + ".manifest", "items", {},
                                   &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  realm::testkit::InProcessRealm realm;
  realm::cloud::CloudOptions options;
  options.storageDir = dir.path() / "store";
  options.passwordIterations = 1000;
  realm.Keep(std::make_shared<realm::cloud::CloudModule>(realm.cloud(), options));
  realm.Start();

  engine::net::HttpClient http;
  velmora::CloudFileStore store(http, "http://127.0.0.1:" + std::to_string(realm.cloudPort()));
  const fs::path cached = dir.path() / "cache/items.bundle";
  fs::create_directories(cached.parent_path());
  std::size_t bytes = 0;
  double worstExtra = 0;
  double seconds = 0;
  double transferSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double resident = velmora_bench::ResidentMiB();
    velmora_bench::ResetPeak();
    const auto manifestUrl = velmora::CloudFileStore::Read(*[&] {
      auto op = store.GetDownloadUrl("/Itmes/items.manifest");
      Fetch(http, op);
      return op;
    }());
    const auto bundleUrl = velmora::CloudFileStore::Read(*[&] {
      auto op = store.GetDownloadUrl("/Itmes/items");
      Fetch(http, op);
      return op;
    }());
    const auto hash = engine::assets::ReadManifestHash(Fetch(http, http.Get(manifestUrl.url)));
    // As the game downloads: written to a part file and hashed on the way, then renamed.
    const fs::path part = cached.string() + ".part";
    const auto hasher = std::make_shared<engine::assets::ContentHasher>();
    engine::net::HttpRequest request;
    request.url = bundleUrl.url;
    request.maxResponseBytes = std::size_t{1} << 30;
    request.saveTo = part;
    request.onBodyBytes = [hasher](std::string_view piece) {
      hasher->Update(piece);
    };
    const auto transferStart = std::chrono::steady_clock::now();
    Fetch(http, http.Start(std::move(request)));
    if (!hash || hasher->Finish() != *hash) {
      state.SkipWithError("the download does not match its manifest");
      return;
    }
    fs::rename(part, cached);
    const auto end = std::chrono::steady_clock::now();
    transferSeconds += std::chrono::duration<double>(end - transferStart).count();
    bytes += fs::file_size(cached);
    worstExtra = std::max(worstExtra, velmora_bench::PeakMiB() - resident);
    seconds += std::chrono::duration<double>(end - start).count();

    state.PauseTiming();
    auto bundle = engine::assets::AssetBundle::LoadFromFile(cached, &error);
    if (!bundle || !bundle->Contains("1000")) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(bundle);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  const double mbps = transferSeconds > 0 ? static_cast<double>(bytes) / 1e6 / transferSeconds : 0;
  state.counters["MBps"] = mbps;
  state.counters["MBps_over_target"] = mbps / kTargetMBps;
  state.counters["pipeline_MBps"] = seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0;
  state.counters["peak_extra_MB"] = worstExtra;
  state.counters["peak_share_of_bundle"] = worstExtra * 1024 * 1024 / kBundleBytes;
  state.counters["peak_share_over_target"] =
      worstExtra * 1024 * 1024 / kBundleBytes / kTargetPeakShare;
}
BENCHMARK(BM_DownloadVerifySave50MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
