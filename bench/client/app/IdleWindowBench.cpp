// The game in a real window, left alone on a screen where nothing moves: its CPU use (percent of
// one core, every thread counted) and its resident memory. Runs the built `velmora` itself, with
// a data folder of its own and the embedded realm.
//
// Needs a display; without one, run it as
//   xvfb-run -s "-screen 0 1280x720x24" build/release/bench/client/app/idle_window_bench
// Counters: cpu_percent and cpu_ratio (over the target of 10 % of one core), rss_mb and rss_ratio
// (over 120 MB); at most 1 meets the target.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// utime + stime of a process, in seconds.
double CpuSecondsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  // The command name may hold blanks; the fields after it are counted from its closing ')'.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state … cmajflt
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double RssMbOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

bool Alive(pid_t pid) {
  return ::waitpid(pid, nullptr, WNOHANG) == 0;
}

void BM_IdleWindow(benchmark::State& state, const char* scene) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display; run under xvfb-run");
    return;
  }
  const fs::path data =
      fs::temp_directory_path() / ("velmora-idle-bench-" + std::to_string(::getpid()));
  fs::create_directories(data);
  double cpuPercent = 0, rssMb = 0;
  for (auto _ : state) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string dataArg = data.string();
      ::execl(VELMORA_EXECUTABLE, VELMORA_EXECUTABLE, "--data-dir", dataArg.c_str(), "--scene",
              scene, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Start-up (the realm, the first scene, its first requests) is not idling.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    if (!Alive(pid)) {
      state.SkipWithError("velmora ended on its own; see its log in the data folder");
      break;
    }
    const double cpu0 = CpuSecondsOf(pid);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double cpu1 = CpuSecondsOf(pid);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rssMb = RssMbOf(pid);
    cpuPercent = (cpu1 - cpu0) / wall * 100.0;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
  std::error_code ec;
  fs::remove_all(data, ec);
  state.counters["cpu_percent"] = cpuPercent;
  state.counters["cpu_ratio"] = cpuPercent / 10.0;
  state.counters["rss_mb"] = rssMb;
  state.counters["rss_ratio"] = rssMb / 120.0;
}
BENCHMARK_CAPTURE(BM_IdleWindow, World, "World")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleWindow, Auth, "Auth")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
