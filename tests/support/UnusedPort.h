#pragma once
#include <cstdint>

namespace velmora_test {

// A loopback port that nothing listens on (bound once by the system, then released).
std::uint16_t UnusedLoopbackPort();

}  // namespace velmora_test
