// Costs of the calls some screens make every frame: storing a preference (unchanged, and
// changed: a durable write), and redacting a log line with secrets registered.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"

namespace {

// Times preference writes, preference reads and log redaction, each in its own benchmark. The
// preference benchmarks each hold one of these folders for their whole run, so the store is opened
// on a fresh temporary directory before the loop and closed before that directory is deleted.
struct PrefsFolder {
  std::filesystem::path path;
  PrefsFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer.
    if (mkdtemp(t.data()) != nullptr) path = t;
    engine::PlayerPrefs::Open(path);
  }
  ~PrefsFolder() {
    engine::PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

void BM_PlayerPrefsSetUnchanged(benchmark::State& state) {
  PrefsFolder folder;
  // This first store makes every timed call repeat a value already held.
  engine::PlayerPrefs::SetString("email", "player@example.org");
  for (auto _ : state) engine::PlayerPrefs::SetString("email", "player@example.org");
}
BENCHMARK(BM_PlayerPrefsSetUnchanged);

void BM_PlayerPrefsSetChanged(benchmark::State& state) {
  PrefsFolder folder;
  int i = 0;
  // Pre-increment gives 1, 2, 3 and so on, so no timed store repeats the one before.
  for (auto _ : state) engine::PlayerPrefs::SetInt("LevelUp", ++i);
}
BENCHMARK(BM_PlayerPrefsSetChanged)->Unit(benchmark::kMicrosecond);

void BM_PlayerPrefsGet(benchmark::State& state) {
  PrefsFolder folder;
  engine::PlayerPrefs::SetString("PreviousScene", "World");
  for (auto _ : state) benchmark::DoNotOptimize(engine::PlayerPrefs::GetString("PreviousScene"));
}
BENCHMARK(BM_PlayerPrefsGet);

void BM_RedactLogLine(benchmark::State& state) {
  for (int i = 0; i < 8; ++i) engine::log::RegisterSecret("secret-token-" + std::to_string(i));
  // The line contains none of the eight registered strings.
  const std::string line =
      "GET http://127.0.0.1:8001/Character/GetCharacter?token=abcdefabcdef&accountId=42 -> 200";
  for (auto _ : state) benchmark::DoNotOptimize(engine::log::Redact(line));
}
BENCHMARK(BM_RedactLogLine);

}  // namespace
