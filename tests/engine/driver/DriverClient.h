#pragma once
// A real TCP client of the automation driver for tests. ReadLine pumps the given step function
// (which polls the server) between reads, so one thread serves both ends; every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include <rapidjson/document.h>

namespace velmora_test {

class DriverClient {
 public:
  explicit DriverClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      throw std::runtime_error("cannot connect to the driver");
    }
  }
  ~DriverClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  DriverClient(const DriverClient&) = delete;
  DriverClient& operator=(const DriverClient&) = delete;

  void Send(const std::string& text) {
    std::size_t off = 0;
    while (off < text.size()) {
      const ssize_t n = ::send(fd_, text.data() + off, text.size() - off, MSG_NOSIGNAL);
      if (n <= 0) throw std::runtime_error("send failed");
      off += static_cast<std::size_t>(n);
    }
  }
  void ShutdownWrite() { ::shutdown(fd_, SHUT_WR); }

  // The next answer line, or nothing when none came within the bound.
  std::optional<std::string> ReadLine(const std::function<void()>& pump) {
    for (int i = 0; i < 2000; ++i) {
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      pump();
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 5) == 1) {
        char buf[65536];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return std::nullopt;
        buffer_.append(buf, static_cast<std::size_t>(n));
      }
    }
    return std::nullopt;
  }

  // Sends one request and parses its answer.
  rapidjson::Document Call(const std::string& request, const std::function<void()>& pump) {
    Send(request + "\n");
    rapidjson::Document d;
    auto line = ReadLine(pump);
    if (!line) throw std::runtime_error("no answer to " + request);
    d.Parse(line->c_str());
    if (d.HasParseError() || !d.IsObject()) throw std::runtime_error("bad answer: " + *line);
    return d;
  }

 private:
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace velmora_test
