#pragma once
// A deliberately plain HTTP/1.1 client over a blocking loopback socket, for tests: it sends
// exactly the bytes it is given, so tests can also send malformed requests. Every read has a
// 10-second limit, so a test never hangs.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace realm::testkit {

struct HttpAnswer {
  int status = 0;  // 0 when the server closed without an answer
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  const std::string* Header(const std::string& name) const;
};

// Sends raw bytes on a new connection and reads until the server closes it.
std::string RawExchange(std::uint16_t port, const std::string& bytes);

// Parses the first answer in raw bytes (status, headers, Content-Length body).
HttpAnswer ParseAnswer(const std::string& raw);

// One request with "Connection: close"; extra headers as "Name: value" lines.
HttpAnswer Http(std::uint16_t port, const std::string& method, const std::string& target,
                const std::string& body = "", const std::vector<std::string>& headers = {});

}  // namespace realm::testkit
