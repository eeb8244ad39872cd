/*
 * Speaks just enough HTTP/1.1 over loopback sockets for a test to see what a server really
 * answers. Http builds the request text, RawExchange sends it and collects bytes until the peer
 * closes, and ParseAnswer splits them into status, headers and body. The closing connection marks
 * the end of an answer, which is why Http asks for Connection: close; a server that keeps the line
 * open costs the 10-second receive limit.
 */
#include "realm/testkit/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace realm::testkit {

namespace {
// The caller owns the returned descriptor. SOCK_CLOEXEC keeps it out of programs a test starts
// with exec, which would otherwise hold the connection open.
int Connect(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
  }
  return fd;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

const std::string* HttpAnswer::Header(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    if (Lower(k) == Lower(name)) return &v;
  }
  return nullptr;
}

std::string RawExchange(std::uint16_t port, const std::string& bytes) {
  int fd = Connect(port);
  std::size_t sent = 0;
  // send may accept a part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into an
  // error return instead of a SIGPIPE that would end the test program.
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may stop reading and answer early
    sent += static_cast<std::size_t>(n);
  }
  std::string out;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;  // closed, reset or the 10-second limit
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

HttpAnswer ParseAnswer(const std::string& raw) {
  HttpAnswer a;
  auto end = raw.find("\r\n\r\n");
  // An answer cut off before the blank line comes back as a default HttpAnswer, not as an
  // exception.
  if (raw.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return a;
  // "HTTP/1.1 " is nine characters long, so in "HTTP/1.1 404 Not Found" the status is characters 9
  // to 11.
  a.status = std::stoi(raw.substr(9, 3));
  std::size_t pos = raw.find("\r\n") + 2;
  while (pos < end) {
    auto eol = raw.find("\r\n", pos);
    std::string line = raw.substr(pos, eol - pos);
    auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      a.headers.emplace_back(line.substr(0, colon), value);
    }
    pos = eol + 2;
  }
  std::size_t length = raw.size() - end - 4;
  // Content-Length can shorten the body but not lengthen it: with 5 bytes received and a length of
  // 10, the body is those 5 bytes.
  if (const std::string* cl = a.Header("Content-Length")) {
    length = std::min(length, static_cast<std::size_t>(std::stoul(*cl)));
  }
  a.body = raw.substr(end + 4, length);
  return a;
}

HttpAnswer Http(std::uint16_t port, const std::string& method, const std::string& target,
                const std::string& body, const std::vector<std::string>& headers) {
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const auto& h : headers) request += h + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  return ParseAnswer(RawExchange(port, request + body));
}

}  // namespace realm::testkit
