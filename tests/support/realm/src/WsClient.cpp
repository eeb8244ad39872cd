/*
 * Wraps Beast's asynchronous WebSocket operations in blocking calls with a time limit. The
 * handshake, Receive and Close go through Impl::Wait, which runs a private io_context until the
 * operation ends or the limit passes; connecting and sending are synchronous. No thread runs in
 * between, so incoming frames are handled just while such a call is active.
 */
#include "realm/testkit/WsClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <stdexcept>

namespace realm::testkit {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WsClient::Impl {
  asio::io_context ioc;
  websocket::stream<beast::tcp_stream> ws{ioc};
  std::uint16_t closeCode = 0;

  // Runs the loop until the operation completes or the limit passes (then the socket closes).
  template <class Op>
  beast::error_code Wait(int seconds, Op&& start) {
    beast::error_code result = asio::error::would_block;
    bool done = false;
    // The trailing auto&&... swallows extra results such as the byte count of a read, so one
    // handler fits all three operations.
    start([&](beast::error_code ec, auto&&...) {
      result = ec;
      done = true;
    });
    // run_for leaves the context stopped once it runs out of work; without restart the next call
    // would return at once.
    ioc.restart();
    ioc.run_for(std::chrono::seconds(seconds));
    if (!done) {
      // Closing the socket aborts the pending operation. The extra second lets its handler run
      // while result and done, which it holds by reference, still exist.
      beast::get_lowest_layer(ws).close();
      ioc.restart();
      ioc.run_for(std::chrono::seconds(1));
      return asio::error::timed_out;
    }
    return result;
  }
};

WsClient::WsClient(std::uint16_t port, const std::string& target)
    : impl_(std::make_unique<Impl>()) {
  beast::get_lowest_layer(impl_->ws).connect(
      tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  websocket::response_type res;
  auto ec = impl_->Wait(
      10, [&](auto handler) { impl_->ws.async_handshake(res, "127.0.0.1", target, handler); });
  if (ec) {
    throw std::runtime_error("upgrade refused (" + std::to_string(res.result_int()) +
                             "): " + ec.message());
  }
}

WsClient::~WsClient() {
  beast::error_code ignored;
  // Drops the TCP connection without a close frame; a test that wants an orderly end calls Close
  // first.
  beast::get_lowest_layer(impl_->ws).socket().close(ignored);
}

void WsClient::Send(const std::string& text) {
  // The stream remembers the message type, so both kinds of send set it before writing.
  impl_->ws.text(true);
  impl_->ws.write(asio::buffer(text));
}

void WsClient::SendBinary(const std::string& bytes) {
  impl_->ws.binary(true);
  impl_->ws.write(asio::buffer(bytes));
}

void WsClient::SendRawText(const std::string& bytes) {
  Send(bytes);
}

std::optional<std::string> WsClient::Receive(int timeoutSeconds) {
  beast::flat_buffer buffer;
  auto ec =
      impl_->Wait(timeoutSeconds, [&](auto handler) { impl_->ws.async_read(buffer, handler); });
  if (ec) {
    // Only a finished close handshake carries a code. Other errors leave closeCode unchanged, and
    // a timeout has also closed the socket, so nothing more can be received.
    if (ec == websocket::error::closed) impl_->closeCode = impl_->ws.reason().code;
    return std::nullopt;
  }
  return beast::buffers_to_string(buffer.data());
}

void WsClient::Close(std::uint16_t code) {
  impl_->Wait(5,
              [&](auto handler) { impl_->ws.async_close(websocket::close_reason(code), handler); });
}

std::uint16_t WsClient::closeCode() const {
  return impl_->closeCode;
}

int UpgradeStatus(std::uint16_t port, const std::string& target) {
  try {
    WsClient client(port, target);
    return 101;
  } catch (const std::exception& e) {
    std::string message = e.what();
    auto open = message.find('(');
    // Reads the number back out of the constructor's message: "upgrade refused (403): ..." gives
    // 403, as stoi stops at the bracket.
    return open == std::string::npos ? 0 : std::stoi(message.substr(open + 1));
  }
}

}  // namespace realm::testkit
