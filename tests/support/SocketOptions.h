#pragma once
// Reads TCP options of this process's own sockets, so a test can check how a library it drives
// set up its connections without a way in through the library's interface.
#include <cstdint>
#include <functional>
#include <vector>

namespace velmora_test {

// TCP_NODELAY of every connected TCP socket of this process for which `pick(localPort, peerPort)`
// holds, in file-descriptor order.
std::vector<bool> NoDelayOfSockets(const std::function<bool(std::uint16_t, std::uint16_t)>& pick);

}  // namespace velmora_test
