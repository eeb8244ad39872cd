// The realm's file store serving a 50 MB object to one client on loopback: the time per answer,
// the realm's CPU time, and the memory the answer adds at its peak, next to its target of 8 MB
// (the realm runs in this process; the client reads into one small buffer and keeps nothing).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

#include "PeakMemory.h"
#include "realm/cloud/CloudModule.h"
#include "realm/testkit/InProcessRealm.h"
#include "realm/testkit/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kObjectBytes = 50u << 20;
constexpr double kTargetExtraMiB = 8;

void WriteObject(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::mt19937_64 random(11);
  std::string chunk(1u << 20, '\0');
  std::ofstream out(file, std::ios::binary);
  for (std::size_t written = 0; written < kObjectBytes; written += chunk.size()) {
    for (char& c : chunk) c = static_cast<char>(random());
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
}

// One GET with "Connection: close"; returns the bytes received (headers and body).
std::size_t Download(std::uint16_t port, const std::string& target) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot connect");
  }
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  if (::send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
    ::close(fd);
    throw std::runtime_error("cannot send");
  }
  std::array<char, 64 * 1024> buffer{};
  std::size_t total = 0;
  for (ssize_t n; (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;) {
    total += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return total;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_ServeFiftyMegabyteObject(benchmark::State& state) {
  realm::testkit::TempDir dir;
  WriteObject(dir.path() / "store/Itmes/items");
  realm::testkit::InProcessRealm realm;
  realm::cloud::CloudOptions options;
  options.storageDir = dir.path() / "store";
  options.passwordIterations = 1000;
  realm.Keep(std::make_shared<realm::cloud::CloudModule>(realm.cloud(), options));
  realm.Start();
  const std::string target = "/v1/storage/object?path=%2FItmes%2Fitems";
  Download(realm.cloudPort(), target);  // warm the page cache and the realm

  double worstExtra = 0;
  const double cpuBefore = CpuSeconds();
  for (auto _ : state) {
    const double resident = velmora_bench::ResidentMiB();
    velmora_bench::ResetPeak();
    const std::size_t bytes = Download(realm.cloudPort(), target);
    if (bytes < kObjectBytes) {
      state.SkipWithError("the answer was cut short");
      return;
    }
    worstExtra = std::max(worstExtra, velmora_bench::PeakMiB() - resident);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kObjectBytes));
  state.counters["cpu_s_per_answer"] =
      (CpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
  state.counters["peak_extra_MB"] = worstExtra;
  state.counters["extra_over_target"] = worstExtra / kTargetExtraMiB;
}
BENCHMARK(BM_ServeFiftyMegabyteObject)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
