#pragma once
// The process's resident memory as the kernel counts it, for benchmarks that report how much a
// piece of work adds at its peak. Linux only (/proc/self).
#include <cstdint>
#include <fstream>
#include <string>

namespace velmora_bench {

// Reads a "Name:   123 kB" line of /proc/self/status; 0 when it is missing.
inline std::uint64_t StatusKiB(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1));
  }
  return 0;
}

// Starts a new peak: the high-water mark is set back to what is resident now.
inline void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

inline double PeakMiB() {
  return static_cast<double>(StatusKiB("VmHWM")) / 1024.0;
}

inline double ResidentMiB() {
  return static_cast<double>(StatusKiB("VmRSS")) / 1024.0;
}

}  // namespace velmora_bench
