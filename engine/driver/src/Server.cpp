/*
 * Serves driver commands over loopback TCP, one request per line, without threads of its own. Each
 * Poll waits for events, accepts new peers, reads what has arrived into a connection's `in`,
 * dispatches the complete lines, and sends the answers gathered in `out`. Handlers therefore run
 * inside Poll, on the thread that calls it. Listen must succeed first, since Poll does nothing
 * without a listening socket; Flush only sends what is still queued.
 */
#include "engine/driver/Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "engine/driver/Driver.h"
#include "engine/log/Log.h"

namespace engine::driver {
namespace {

// A request longer than this is refused and its connection closed, so a stray peer cannot make
// the game buffer without end.
constexpr std::size_t kMaxLine = 4 * 1024 * 1024;

bool SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

struct Connection {
  int fd = -1;
  std::string in;
  // Answers not yet accepted by the socket; what is left over is tried again on a later Poll or
  // Flush.
  std::string out;
  bool closing = false;  // no more reading; close once `out` is sent
};

}  // namespace

struct Server::Impl {
  int listenFd = -1;
  std::uint16_t port = 0;
  std::vector<Connection> connections;

  ~Impl() {
    for (auto& c : connections) ::close(c.fd);
    if (listenFd >= 0) ::close(listenFd);
  }

  void Accept() {
    for (;;) {
      const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      // The listener is non-blocking, so an empty queue ends the loop here instead of stalling the
      // caller.
      if (fd < 0) return;
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      connections.push_back(Connection{fd});
    }
  }

  // Reads what is there; false when the peer has gone.
  static bool Read(Connection& c) {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
      if (n > 0) {
        c.in.append(buf, static_cast<std::size_t>(n));
        // Stops past 4194304 + 65536 = 4259840 buffered bytes, so a fast sender cannot keep this
        // loop going. Unread data stays in the socket.
        if (c.in.size() > kMaxLine + sizeof buf) return true;  // handled by RunLines
        continue;
      }
      if (n == 0) return false;
      return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
  }

  // Runs the complete lines in order and returns how many were dispatched. With "a\r\n\nb"
  // buffered it dispatches "a", skips the blank line without an answer, and keeps "b" until its
  // newline arrives.
  static int RunLines(Connection& c) {
    int ran = 0;
    std::size_t start = 0;
    for (;;) {
      const auto nl = c.in.find('\n', start);
      if (nl == std::string::npos) break;
      std::string_view line(c.in.data() + start, nl - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      start = nl + 1;
      if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
      c.out += Dispatch(line);
      c.out += '\n';
      ++ran;
    }
    c.in.erase(0, start);
    // Only the unfinished tail is left here. The complete lines before it have run, and their
    // answers go out ahead of this error.
    if (c.in.size() > kMaxLine) {
      c.out += fmt::format(
          R"({{"id":null,"ok":false,"error":"a request line is longer than {} bytes; closing"}})",
          kMaxLine);
      c.out += '\n';
      c.in.clear();
      c.closing = true;
    }
    return ran;
  }

  // Sends what the socket takes; false on a broken connection.
  static bool Write(Connection& c) {
    while (!c.out.empty()) {
      // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE could
      // end the process. A full socket is not a failure: the unsent rest stays in `out`.
      const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
      if (n > 0) {
        c.out.erase(0, static_cast<std::size_t>(n));
        continue;
      }
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
    return true;
  }

  // Entry 0 is the listener and connection i sits at i + 1; Poll relies on this order. POLLOUT is
  // asked for only with answers pending, because an idle socket is nearly always writable and poll
  // would return at once.
  std::vector<pollfd> Fds() const {
    std::vector<pollfd> fds;
    fds.push_back({listenFd, POLLIN, 0});
    for (const auto& c : connections) {
      short events = c.closing ? 0 : POLLIN;
      if (!c.out.empty()) events |= POLLOUT;
      fds.push_back({c.fd, events, 0});
    }
    return fds;
  }
};

Server::Server() : impl_(std::make_unique<Impl>()) {}
Server::~Server() = default;

bool Server::Listen(std::uint16_t port, std::string& error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = fmt::format("cannot create a socket: {}", std::strerror(errno));
    return false;
  }
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  socklen_t len = sizeof addr;
  // With port 0 the system picks a free port; getsockname writes it into `addr`, from where port()
  // gets it.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || !SetNonBlocking(fd)) {
    error = fmt::format("cannot listen on 127.0.0.1:{}: {}", port, std::strerror(errno));
    ::close(fd);
    return false;
  }
  // The old listener is closed only once the new one works, so a failed Listen leaves the server
  // as it was. Open connections are kept.
  if (impl_->listenFd >= 0) ::close(impl_->listenFd);
  impl_->listenFd = fd;
  impl_->port = ntohs(addr.sin_port);
  return true;
}

std::uint16_t Server::port() const {
  return impl_->port;
}

int Server::Poll(int timeoutMs) {
  auto& s = *impl_;
  if (s.listenFd < 0) return 0;
  auto fds = s.Fds();
  if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return 0;
  if (fds[0].revents & POLLIN) s.Accept();
  int ran = 0;
  // Index by the poll set: connections accepted just now are served on the next Poll.
  std::vector<bool> drop(s.connections.size(), false);
  for (std::size_t i = 0; i + 1 < fds.size() && i < s.connections.size(); ++i) {
    auto& c = s.connections[i];
    const short ev = fds[i + 1].revents;
    if ((ev & (POLLIN | POLLHUP | POLLERR)) && !c.closing) {
      const bool alive = Impl::Read(c);
      // A last request without its newline still counts when the peer ends its side.
      if (!alive && !c.in.empty()) c.in += '\n';
      ran += Impl::RunLines(c);
      // Set after RunLines, so a peer that has ended its side still gets its answers before the
      // connection is dropped.
      if (!alive) c.closing = true;
    }
    // Tried without waiting for POLLOUT, so answers made just above usually leave in the same
    // Poll.
    if (!Impl::Write(c) || (c.closing && c.out.empty())) drop[i] = true;
  }
  // Goes from the back, because erasing shifts later connections down and would make the remaining
  // indices of `drop` wrong.
  for (std::size_t i = drop.size(); i-- > 0;) {
    if (drop[i]) {
      ::close(s.connections[i].fd);
      s.connections.erase(s.connections.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return ran;
}

// Sends pending answers until none are left or the time is up, without reading or running
// requests. Even a timeout of 0 makes one attempt. Broken connections are not waited for, and stay
// in the list for Poll to remove.
void Server::Flush(int timeoutMs) {
  auto& s = *impl_;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::vector<pollfd> fds;
    for (auto& c : s.connections) {
      if (!c.out.empty() && Impl::Write(c) && !c.out.empty()) fds.push_back({c.fd, POLLOUT, 0});
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (fds.empty() || left <= 0) return;
    ::poll(fds.data(), fds.size(), static_cast<int>(left));
  }
}

}  // namespace engine::driver
