/*
 * Walks this process's open descriptors, drops whatever is not a connected TCP socket chosen by
 * the caller's port test, and reads TCP_NODELAY from the rest.
 */
#include "SocketOptions.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace velmora_test {

namespace {

std::uint16_t PortOf(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  return 0;
}

}  // namespace

std::vector<bool> NoDelayOfSockets(const std::function<bool(std::uint16_t, std::uint16_t)>& pick) {
  std::vector<int> fds;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    try {
      fds.push_back(std::stoi(entry.path().filename().string()));
    } catch (const std::exception&) {
    }
  }
  // Sorted as numbers, since the directory comes in no set order.
  std::sort(fds.begin(), fds.end());
  std::vector<bool> found;
  for (int fd : fds) {
    sockaddr_storage local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    // Files, pipes and listening sockets fail one of these calls and are skipped.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
      continue;
    if (local.ss_family != AF_INET && local.ss_family != AF_INET6) continue;
    // With both ends of a loopback connection in this process, a client on 50000 and a server on
    // 8080 are offered as (50000, 8080) and (8080, 50000).
    if (!pick(PortOf(local), PortOf(peer))) continue;
    int on = 0;
    socklen_t size = sizeof on;
    if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &size) != 0) continue;
    found.push_back(on != 0);
  }
  return found;
}

}  // namespace velmora_test
