/*
 * Runs a real HttpServer on its own event thread and talks to it over local connections from the
 * test's thread. The fixture registers echo routes and one socket path whose handler turns certain
 * texts into closing, throwing or broadcasting. Handlers run on the event thread and note session
 * ids in lists guarded by a mutex, which is how a test learns that a session has ended. Some tests
 * use the testkit clients, others write raw bytes or use Beast directly to control the exact
 * frames.
 */
#include "realm/server/HttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <mutex>
#include <thread>
#include <vector>

#include "realm/testkit/HttpClient.h"
#include "realm/testkit/WsClient.h"

namespace realm {
namespace {

using testkit::Http;
using testkit::ParseAnswer;
using testkit::RawExchange;

// A text whose frame needs the longest length field.
std::string BigText() {
  // This is 70003 bytes, more than the 65535 that a 16-bit length can hold. The different ending
  // would show a text cut short.
  return std::string(70000, 'x') + "end";
}

// A server with an echo of the request and an echo socket, run by its own event thread.
class HttpServerTest : public ::testing::Test {
 protected:
  // The order matters: routes first, then the server, and the thread last. The socket handlers
  // reach the server through this object, so the pointer must be set before the loop can call
  // them.
  HttpServerTest() {
    router.Add("GET", "/echo", [](const Request& r) {
      // The answer spells out what the handler received, so a test can compare the decoded path
      // and the order of the parameters.
      std::string out = r.method + " " + r.path;
      for (const auto& [k, v] : r.query) out += "|" + k + "=" + v;
      return Response::Text(200, out);
    });
    router.Add("POST", "/echo", [](const Request& r) { return Response::Text(200, r.body); });
    // An int is not a std::exception, so the server answers 500 here only if it catches more than
    // that family.
    router.Add("GET", "/throw", [](const Request&) -> Response { throw 42; });
    router.AddSocket("/test", SocketHandler{
                                  [this](SessionId id, const Request& up) {
                                    std::lock_guard lock(mutex);
                                    // The id is noted before the greeting is sent, so a client
                                    // that has read its greeting is surely in the list of
                                    // broadcast targets.
                                    opened.push_back(id);
                                    // Query gives a null pointer when the parameter is absent, and
                                    // the greeting then becomes "hello ?".
                                    const std::string* who = up.Query("who");
                                    server->Send(id, "hello " + (who ? *who : std::string("?")));
                                  },
                                  [this](SessionId id, const std::string& text) {
                                    if (text == "bye") {
                                      server->Send(id, "last words");
                                      // Close follows Send at once, so the text is still queued or
                                      // on its way when closing begins.
                                      server->Close(id, 4000);
                                      return;
                                    }
                                    if (text == "throw") throw std::runtime_error("bad handler");
                                    if (text.starts_with("all:")) {
                                      // Every opened session, the closed ones and an unknown id.
                                      std::vector<SessionId> to;
                                      {
                                        // The list is copied under the lock, and the lock is
                                        // released before the sends.
                                        std::lock_guard lock(mutex);
                                        to = opened;
                                      }
                                      to.push_back(999999);
                                      // These two texts around the broadcast let the sender check
                                      // that its own copy arrives between them.
                                      server->Send(id, "first");
                                      // "all:big" asks for more than a client may send.
                                      server->Broadcast(
                                          to, text == "all:big" ? BigText() : text.substr(4));
                                      server->Send(id, "after");
                                      return;
                                    }
                                    server->Send(id, "echo " + text);
                                  },
                                  [this](SessionId id) {
                                    std::lock_guard lock(mutex);
                                    closed.push_back(id);
                                  },
                              });
    ServerOptions options;
    // Small limits keep the tests quick: a body of 2000 bytes and a frame of 5000 are already too
    // large. They bound what comes in; the 70003 bytes of BigText still go out.
    options.maxBodyBytes = 1024;
    options.maxFrameBytes = 4096;
    server = std::make_unique<HttpServer>(loop, router, options);
    thread = std::thread([this] { loop.Run(); });
  }
  ~HttpServerTest() override {
    // The loop must stop and its thread be joined before the members go, because the handlers use
    // the server, the mutex and the lists.
    loop.Stop();
    thread.join();
  }

  std::size_t ClosedCount() {
    std::lock_guard lock(mutex);
    return closed.size();
  }

  // Waits (bounded) until the server has seen n closed sessions.
  bool WaitClosed(std::size_t n) {
    // The limit is 500 round trips, not a span of time. Closing is handled on the event thread, so
    // each answered request shows that the thread has moved on.
    for (int i = 0; i < 500 && ClosedCount() < n; ++i) {
      // A request round trip runs the event thread once more.
      Http(server->port(), "GET", "/echo");
    }
    return ClosedCount() >= n;
  }

  EventLoop loop;
  Router router;
  std::unique_ptr<HttpServer> server;
  std::thread thread;
  std::mutex mutex;
  std::vector<SessionId> opened, closed;
};

TEST_F(HttpServerTest, DecodesPathAndQueryInOrder) {
  // "%63" is "c", so the route is found after decoding. "%26" and "%3D" become part of the value
  // instead of splitting it, "+" stays a plus, "flag" without "=" reads as empty, and the repeated
  // x is kept twice.
  auto a = Http(server->port(), "GET", "/e%63ho?name=a%26b%3Dc&x=1+2&empty=&flag&x=%C3%A9");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, "GET /echo|name=a&b=c|x=1+2|empty=|flag=|x=\xC3\xA9");
}

TEST_F(HttpServerTest, AnswersMalformedAndOversizedRequestsAndKeepsServing) {
  std::string big(2000, 'x');
  // Each case sends raw bytes on a fresh connection. The huge declared length must be refused from
  // the header alone, since no body follows it. The last three requests are well formed, so they
  // ask for the connection to be closed; HTTP/1.1 would otherwise keep it open.
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"garbage", "GARBAGE\r\n\r\n", 400},
      {"no version", "GET /echo\r\n\r\n", 400},
      {"bad percent", "GET /echo?a=%zz HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"truncated percent", "GET /echo?a=%4 HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"absolute target", "GET http://x/echo HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"body over limit", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 2000\r\n\r\n" + big,
       413},
      {"declared huge body",
       "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n", 413},
      {"bad content length", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n", 400},
      {"huge header",
       "GET /echo HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'h') + "\r\n\r\n", 431},
      {"unknown path", "GET /nope HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
      {"wrong method", "DELETE /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405},
      {"handler throws", "GET /throw HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 500},
  };
  for (const auto& c : cases) {
    auto a = ParseAnswer(RawExchange(server->port(), c.bytes));
    EXPECT_EQ(a.status, c.status) << c.name;
    // Refusals made by the parser, the router and the catch around a handler all carry an error
    // field in the body.
    EXPECT_NE(a.body.find("\"error\""), std::string::npos) << c.name << ": " << a.body;
  }
  EXPECT_EQ(Http(server->port(), "POST", "/echo", "still here").body, "still here");
}

TEST_F(HttpServerTest, ServesSeveralRequestsOnOneConnection) {
  // Both requests leave in one piece, with the second starting right after the three body bytes
  // "one". The server must keep what it read beyond the first request.
  std::string two =
      "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\none"
      "GET /echo?n=2 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  std::string raw = RawExchange(server->port(), two);
  auto first = ParseAnswer(raw);
  EXPECT_EQ(first.body, "one");
  // The first answer begins at position 0, so searching from 10 skips its status line and finds
  // the second one.
  auto second = ParseAnswer(raw.substr(raw.find("HTTP/1.1", 10)));
  EXPECT_EQ(second.body, "GET /echo|n=2");
}

TEST_F(HttpServerTest, SocketOpensWithTheUpgradeQueryAndEchoes) {
  testkit::WsClient ws(server->port(), "/test?who=alice%20b");
  EXPECT_EQ(ws.Receive(), "hello alice b");
  ws.Send("ping");
  EXPECT_EQ(ws.Receive(), "echo ping");
  // No answer is sent for this text, so the next one received must belong to "again".
  ws.Send("throw");  // a failing handler ends nothing
  ws.Send("again");
  EXPECT_EQ(ws.Receive(), "echo again");
  ws.Close(1000);
  EXPECT_TRUE(WaitClosed(1));
}

TEST_F(HttpServerTest, UnknownSocketPathIsRefusedWith404) {
  EXPECT_EQ(testkit::UpgradeStatus(server->port(), "/other"), 404);
  EXPECT_EQ(testkit::UpgradeStatus(server->port(), "/test"), 101);
}

TEST_F(HttpServerTest, CloseByTheServerSendsQueuedMessagesFirst) {
  testkit::WsClient ws(server->port(), "/test");
  EXPECT_EQ(ws.Receive(), "hello ?");
  ws.Send("bye");
  EXPECT_EQ(ws.Receive(), "last words");
  // The empty result means that the connection was closed; the code is read afterwards.
  EXPECT_EQ(ws.Receive(), std::nullopt);
  EXPECT_EQ(ws.closeCode(), 4000);
  EXPECT_TRUE(WaitClosed(1));
}

// 5000 bytes exceed the 4096 of the fixture and give 1009. In the second case 0xC3 announces a
// continuation byte and 0x28 is none, which gives 1007. Binary messages are not taken at all and
// give 1003.
TEST_F(HttpServerTest, BadFramesCloseOnlyTheirSession) {
  struct Case {
    const char* name;
    std::function<void(testkit::WsClient&)> send;
    std::uint16_t code;
  } cases[] = {
      {"oversized", [](testkit::WsClient& ws) { ws.Send(std::string(5000, 'a')); }, 1009},
      {"invalid utf-8", [](testkit::WsClient& ws) { ws.SendRawText("\xC3\x28 broken"); }, 1007},
      {"binary", [](testkit::WsClient& ws) { ws.SendBinary("\x01\x02"); }, 1003},
  };
  testkit::WsClient bystander(server->port(), "/test?who=bystander");
  EXPECT_EQ(bystander.Receive(), "hello bystander");
  std::size_t n = 0;
  for (const auto& c : cases) {
    testkit::WsClient ws(server->port(), "/test");
    EXPECT_EQ(ws.Receive(), "hello ?");
    c.send(ws);
    EXPECT_EQ(ws.Receive(), std::nullopt) << c.name;
    EXPECT_EQ(ws.closeCode(), c.code) << c.name;
    // The bystander stays open, so the closed sessions number exactly 1, 2 and 3 as the cases
    // pass.
    EXPECT_TRUE(WaitClosed(++n)) << c.name;
  }
  bystander.Send("ok?");
  EXPECT_EQ(bystander.Receive(), "echo ok?");
}

TEST_F(HttpServerTest, BroadcastReachesEveryListedSessionInItsOrder) {
  testkit::WsClient gone(server->port(), "/test?who=gone");
  EXPECT_EQ(gone.Receive(), "hello gone");
  gone.Close(1000);
  // The session must be known as closed before the broadcast, so that its id in the list is a dead
  // one.
  ASSERT_TRUE(WaitClosed(1));
  testkit::WsClient a(server->port(), "/test?who=a");
  testkit::WsClient b(server->port(), "/test?who=b");
  // Both greetings are read first: only then are both sessions certain to be listed when the
  // broadcast is made.
  EXPECT_EQ(a.Receive(), "hello a");
  EXPECT_EQ(b.Receive(), "hello b");
  // Small and large texts (the large one needs the longest frame header) arrive whole.
  for (const std::string& text : {std::string("news"), BigText()}) {
    // The client asks for the large text by a short name, because sending it would break the limit
    // on incoming frames.
    a.Send(text == "news" ? "all:news" : "all:big");
    EXPECT_EQ(a.Receive(), "first");
    EXPECT_EQ(a.Receive(), text);
    EXPECT_EQ(a.Receive(), "after");
    EXPECT_EQ(b.Receive(), text);
  }
  // The echo is the next text b receives, so neither "first", "after" nor a second copy went to
  // it.
  b.Send("still there?");
  EXPECT_EQ(b.Receive(), "echo still there?");
}

// A message in several frames with a ping between them: the pong comes at once, the message is
// taken whole.
TEST_F(HttpServerTest, FragmentedMessagesAndPingsAreAnsweredInStep) {
  namespace asio = boost::asio;
  namespace websocket = boost::beast::websocket;
  asio::io_context ioc;
  websocket::stream<asio::ip::tcp::socket> ws(ioc);
  ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), server->port()});
  ws.handshake("127.0.0.1", "/test");
  bool pong = false;
  // Beast calls this from inside a read, so the flag can change only while the test reads.
  ws.control_callback([&pong](websocket::frame_type kind, boost::beast::string_view payload) {
    if (kind == websocket::frame_type::pong && payload == "are you there") pong = true;
  });
  boost::beast::flat_buffer in;
  ws.read(in);
  EXPECT_EQ(boost::beast::buffers_to_string(in.data()), "hello ?");
  // A read appends to the buffer; without this the greeting would stand before the echo.
  in.clear();
  // False marks a frame that does not end the message. The temporary string lives until the end of
  // the statement, which is enough for a blocking write.
  ws.write_some(false, asio::buffer(std::string("in ")));
  ws.ping("are you there");
  ws.write_some(false, asio::buffer(std::string(300, 'x')));  // a 16-bit length
  ws.write_some(true, asio::buffer(std::string(" pieces")));
  ws.read(in);
  // The ping went out before the last fragment, so its pong must have come before the echo that
  // this read returned.
  EXPECT_TRUE(pong);
  EXPECT_EQ(boost::beast::buffers_to_string(in.data()),
            "echo in " + std::string(300, 'x') + " pieces");
  ws.close(websocket::close_code::normal);
  EXPECT_TRUE(WaitClosed(1));
}

// A client's frame must be masked; an unmasked one is answered with a close frame 1002.
TEST_F(HttpServerTest, AnUnmaskedFrameIsAProtocolError) {
  namespace asio = boost::asio;
  asio::io_context ioc;
  // A plain socket is used because Beast's client masks its frames by itself.
  asio::ip::tcp::socket socket(ioc);
  socket.connect({asio::ip::make_address("127.0.0.1"), server->port()});
  asio::write(socket, asio::buffer(std::string(
                          "GET /test HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                          "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\n\r\n")));
  std::string got;
  boost::system::error_code ec;
  // Reads until the wanted bytes have turned up or the connection fails. The whole of what has
  // arrived is searched each time, so a pattern split between two reads is found too.
  const auto readUntil = [&](const std::string& what) {
    char piece[512];
    while (got.find(what) == std::string::npos && !ec) {
      const std::size_t n = socket.read_some(asio::buffer(piece), ec);
      got.append(piece, n);
    }
  };
  readUntil(std::string("\x81\x07hello ?", 9));  // the upgrade answer, then the greeting
  ASSERT_NE(got.find("101 Switching Protocols"), std::string::npos) << got;
  // The length byte is a bare 2, without the high bit that announces a mask. The lengths are given
  // explicitly because these strings are bytes, not text.
  asio::write(socket, asio::buffer(std::string("\x81\x02hi", 4)));
  const std::string close("\x88\x02\x03\xEA", 4);  // 1002
  readUntil(close);
  EXPECT_NE(got.find(close), std::string::npos);
  // The client leaves without answering the close frame, and the session must still be reported as
  // closed.
  socket.close();
  EXPECT_TRUE(WaitClosed(1));
}

TEST_F(HttpServerTest, ShutdownClosesSessionsAsGoingAway) {
  testkit::WsClient ws(server->port(), "/test");
  EXPECT_EQ(ws.Receive(), "hello ?");
  // Posting makes the shutdown run on the event thread, like the handlers, rather than beside
  // them.
  loop.Post([this] { server->Shutdown(); });
  EXPECT_EQ(ws.Receive(), std::nullopt);
  EXPECT_EQ(ws.closeCode(), 1001);
}

}  // namespace
}  // namespace realm
