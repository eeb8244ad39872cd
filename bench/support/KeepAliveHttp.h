#pragma once
// A blocking HTTP/1.1 client on one keep-alive loopback connection, for the realm's benchmarks
// (the test kit's client opens a connection per request, which would measure the connects), and
// the game's sign-in on it: a cloud ID token exchanged for a session token.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "protocol/Json.h"

namespace velmora_bench {

class KeepAliveHttp {
 public:
  explicit KeepAliveHttp(std::uint16_t port) : socket_(ioc_) {
    socket_.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  }

  // The body of the answer; throws std::runtime_error on any status but 200.
  std::string Call(boost::beast::http::verb verb, const std::string& target,
                   const std::string& body = "") {
    namespace http = boost::beast::http;
    http::request<http::string_body> req{verb, target, 11};
    req.set(http::field::host, "127.0.0.1");
    if (!body.empty()) req.set(http::field::content_type, "application/json");
    req.body() = body;
    req.prepare_payload();
    http::write(socket_, req);
    http::response<http::string_body> res;
    http::read(socket_, buffer_, res);
    if (res.result_int() != 200)
      throw std::runtime_error(target + " answered " + std::to_string(res.result_int()) + ": " +
                               res.body());
    return res.body();
  }
  std::string Get(const std::string& target) { return Call(boost::beast::http::verb::get, target); }
  std::string Post(const std::string& target, const std::string& body = "") {
    return Call(boost::beast::http::verb::post, target, body);
  }

 private:
  boost::asio::io_context ioc_;
  boost::asio::ip::tcp::socket socket_;
  boost::beast::flat_buffer buffer_;
};

// The session token the game server gives for a cloud ID token; throws when it is refused.
inline std::string ExchangeIdToken(KeepAliveHttp& http, const std::string& idToken,
                                   const std::string& extraQuery = "") {
  const auto msg = velmora::DecodeAuthorization(
      http.Get("/Authorization/fbverification?token=" + idToken + extraQuery));
  if (!msg || !msg->message) throw std::runtime_error("the token exchange was refused");
  return *msg->message;
}

// The socket's sign-in message of an account.
inline std::string AuthMessage(const std::string& accountId, const std::string& token) {
  return R"({"command":"AUTH","code":"SUCCESS","stat":"STRENGTH","id":")" + accountId +
         R"(","token":")" + token + "\"}";
}

}  // namespace velmora_bench
