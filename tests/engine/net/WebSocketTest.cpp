/*
 * Drives a client WebSocket against a test peer and checks the events it reports and the states it
 * passes through. OpenTo hooks the fixture's Recorder to a new socket and connects it; Pump then
 * calls Dispatch until a condition on the recorded events or on the peer holds. Tests that wait
 * for a close expect exactly one close event, carrying either a close code or kAbnormalClosure.
 * The secure tests give the peer a TLS identity, and the last test inspects the client's socket
 * from outside.
 */
#include "engine/net/WebSocket.h"

#include <gtest/gtest.h>

#include "PumpUntil.h"
#include "SocketOptions.h"
#include "TestIdentity.h"
#include "UnusedPort.h"
#include "WsPeer.h"

namespace {

using engine::net::WebSocket;
using velmora_test::PumpUntil;
using velmora_test::WsPeer;

// The largest message that still gets through with default options; the limit test sends exactly
// this many bytes and then one more.
constexpr std::size_t kLimit = 4 * 1024 * 1024;

// Everything the socket reported, in order.
struct Recorder {
  int opens = 0;
  std::vector<std::string> errors;
  std::vector<std::string> messages;
  std::vector<int> closes;

  // The handlers keep this, so the recorder must outlive the socket. Attach before Connect, so
  // that no event is missed.
  void Attach(WebSocket& ws) {
    ws.OnOpen = [this] {
      ++opens;
    };
    ws.OnError = [this](const std::string& e) {
      errors.push_back(e);
    };
    ws.OnMessage = [this](const std::string& m) {
      messages.push_back(m);
    };
    ws.OnClose = [this](int code) {
      closes.push_back(code);
    };
  }
};

class WebSocketTest : public ::testing::Test {
 protected:
  bool Pump(WebSocket& ws, const std::function<bool()>& done) {
    return PumpUntil([&] { ws.Dispatch(); }, done);
  }

  // Connects to the peer and waits until both ends see the connection open.
  std::unique_ptr<WebSocket> OpenTo(WsPeer& peer, WebSocket::Options options = {}) {
    auto ws = std::make_unique<WebSocket>(peer.Url(), std::move(options));
    events.Attach(*ws);
    ws->Connect();
    // A close also ends both waits, so a failed connection returns early and shows up in the
    // caller's state check. These are EXPECTs because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(Pump(*ws, [&] { return events.opens == 1 || !events.closes.empty(); }));
    EXPECT_TRUE(Pump(*ws, [&] { return peer.Connected() || !events.closes.empty(); }));
    return ws;
  }

  Recorder events;
};

TEST_F(WebSocketTest, OpensExchangesTextsAndClosesNormally) {
  WsPeer peer;
  auto ws = OpenTo(peer);
  ASSERT_EQ(ws->GetState(), WebSocket::State::Open);
  EXPECT_EQ(peer.Target(), "/test");

  EXPECT_TRUE(ws->SendText(R"({"command":"AUTH"})"));
  EXPECT_TRUE(ws->SendText("second"));
  ASSERT_TRUE(Pump(*ws, [&] { return peer.Received().size() == 2; }));
  EXPECT_EQ(peer.Received(), (std::vector<std::string>{R"({"command":"AUTH"})", "second"}));

  peer.SendText("from the server");
  ASSERT_TRUE(Pump(*ws, [&] { return !events.messages.empty(); }));
  EXPECT_EQ(events.messages, std::vector<std::string>{"from the server"});

  // Close only starts the handshake. The state is Closing at once, but the close event and Closed
  // come later, while Dispatch is being pumped.
  ws->Close();
  EXPECT_EQ(ws->GetState(), WebSocket::State::Closing);
  ASSERT_TRUE(Pump(*ws, [&] { return !events.closes.empty(); }));
  EXPECT_EQ(events.closes, std::vector<int>{1000});
  EXPECT_EQ(ws->GetState(), WebSocket::State::Closed);
  // The peer answers the close frame before its own read handler records the code.
  EXPECT_TRUE(Pump(*ws, [&] { return peer.ClientCloseCode().has_value(); }));
  EXPECT_EQ(peer.ClientCloseCode(), 1000);
  EXPECT_TRUE(events.errors.empty());
  EXPECT_FALSE(ws->SendText("too late"));
}

TEST_F(WebSocketTest, ReportsTheCodeThePeerClosesWith) {
  for (const int code : {1000, 1001, 1011, 4000}) {
    // Without the reset, the last round's close would satisfy the waits in OpenTo and below before
    // this round's connection had done anything.
    events = {};
    WsPeer peer;
    auto ws = OpenTo(peer);
    peer.Close(static_cast<std::uint16_t>(code));
    ASSERT_TRUE(Pump(*ws, [&] { return !events.closes.empty(); })) << code;
    EXPECT_EQ(events.closes, std::vector<int>{code});
    EXPECT_EQ(ws->GetState(), WebSocket::State::Closed);
  }
}

TEST_F(WebSocketTest, APeerThatVanishesIsReportedAsAnAbnormalClose) {
  WsPeer peer;
  auto ws = OpenTo(peer);
  peer.Kill();
  ASSERT_TRUE(Pump(*ws, [&] { return !events.closes.empty(); }));
  EXPECT_EQ(events.closes, std::vector<int>{WebSocket::kAbnormalClosure});
  EXPECT_EQ(ws->GetState(), WebSocket::State::Closed);
}

TEST_F(WebSocketTest, ARefusedConnectionReportsAnErrorAndAnAbnormalClose) {
  WebSocket ws("ws://127.0.0.1:" + std::to_string(velmora_test::UnusedLoopbackPort()) + "/test");
  events.Attach(ws);
  ws.Connect();
  // Connect does not wait for the outcome: even a refused connection is Connecting at first, and
  // the failure is reported later.
  EXPECT_EQ(ws.GetState(), WebSocket::State::Connecting);
  ASSERT_TRUE(Pump(ws, [&] { return !events.closes.empty(); }));
  EXPECT_EQ(events.opens, 0);
  ASSERT_EQ(events.errors.size(), 1u);
  EXPECT_NE(events.errors[0].find("could not connect"), std::string::npos) << events.errors[0];
  EXPECT_EQ(events.closes, std::vector<int>{WebSocket::kAbnormalClosure});
}

TEST_F(WebSocketTest, AnAddressThatIsNotAWebSocketAddressIsReportedAndClosed) {
  // Each address fails for its own reason: a scheme that is not a WebSocket's, no host, a port
  // above 65535, and a user name before the host.
  for (const char* url : {"http://127.0.0.1/test", "ws://", "ws://host:99999/", "ws://u@h/"}) {
    events = {};
    WebSocket ws(url);
    events.Attach(ws);
    ws.Connect();
    // One Dispatch is enough, since a bad address is found without waiting for the network.
    ws.Dispatch();
    EXPECT_EQ(events.errors.size(), 1u) << url;
    EXPECT_EQ(events.closes, std::vector<int>{WebSocket::kAbnormalClosure}) << url;
  }
}

TEST_F(WebSocketTest, AnswersThePeersPingsWhileIdle) {
  WsPeer peer;
  auto ws = OpenTo(peer);
  peer.Ping();
  peer.Ping();
  ASSERT_TRUE(Pump(*ws, [&] { return peer.Pongs() == 2; }));
  EXPECT_EQ(ws->GetState(), WebSocket::State::Open);
  EXPECT_TRUE(events.messages.empty());
}

TEST_F(WebSocketTest, DropsAMessageOverTheLimitAndStaysOpen) {
  WsPeer peer;
  auto ws = OpenTo(peer);
  const std::string atLimit(kLimit, 'a');
  peer.SendText(atLimit);
  // One byte over the limit. Messages arrive in order, so once "after" is in, this one has already
  // been handled and the error count below is settled.
  peer.SendText(std::string(kLimit + 1, 'b'));
  peer.SendText("after");
  ASSERT_TRUE(Pump(*ws, [&] { return events.messages.size() == 2; }));
  EXPECT_EQ(events.messages[0].size(), kLimit);
  EXPECT_EQ(events.messages[1], "after");
  ASSERT_EQ(events.errors.size(), 1u);
  EXPECT_NE(events.errors[0].find("larger than"), std::string::npos);
  EXPECT_EQ(ws->GetState(), WebSocket::State::Open);
}

TEST_F(WebSocketTest, DropsABinaryMessageAndStaysOpen) {
  WsPeer peer;
  auto ws = OpenTo(peer);
  // The length is given because the data starts with a zero byte; from the pointer alone the
  // string would be empty.
  peer.SendBinary(std::string("\x00\x01\x02", 3));
  peer.SendText("after");
  ASSERT_TRUE(Pump(*ws, [&] { return !events.messages.empty(); }));
  EXPECT_EQ(events.messages, std::vector<std::string>{"after"});
  EXPECT_EQ(events.errors.size(), 1u);
  EXPECT_EQ(ws->GetState(), WebSocket::State::Open);
}

TEST_F(WebSocketTest, ATextMessageThatIsNotUtf8IsReportedAndNeverDelivered) {
  WsPeer peer;
  auto ws = OpenTo(peer);
  // The bytes FF and FE never occur in UTF-8. Unlike an oversized or binary message, this ends the
  // connection, with 1007, the protocol's code for data that does not fit its message type.
  peer.SendText("\xFF\xFE{}");
  ASSERT_TRUE(Pump(*ws, [&] { return !events.closes.empty(); }));
  EXPECT_TRUE(events.messages.empty());
  ASSERT_EQ(events.errors.size(), 1u);
  EXPECT_NE(events.errors[0].find("UTF-8"), std::string::npos);
  EXPECT_EQ(events.closes, std::vector<int>{1007});
}

TEST_F(WebSocketTest, AbortClosesAtOnceAndReportsOneAbnormalClose) {
  WsPeer peer;
  auto ws = OpenTo(peer);
  ws->Abort();
  // No Dispatch has run since Abort, so the state changes inside the call itself.
  EXPECT_EQ(ws->GetState(), WebSocket::State::Closed);
  EXPECT_FALSE(ws->SendText("x"));
  ASSERT_TRUE(Pump(*ws, [&] { return !peer.Connected(); }));
  // Ending a closed socket again must queue nothing; the Dispatch after it would bring out a
  // second close event if it did.
  ws->Abort();
  ws->Close();
  ws->Dispatch();
  EXPECT_EQ(events.closes, std::vector<int>{WebSocket::kAbnormalClosure});
}

TEST_F(WebSocketTest, ClosingWhileConnectingIsAnAbort) {
  WsPeer peer;
  WebSocket ws(peer.Url());
  events.Attach(ws);
  ws.Connect();
  // There is no open connection to shake hands over, so the state skips Closing, and the open
  // event must never come.
  ws.Close();
  EXPECT_EQ(ws.GetState(), WebSocket::State::Closed);
  ws.Dispatch();
  EXPECT_EQ(events.opens, 0);
  EXPECT_EQ(events.closes, std::vector<int>{WebSocket::kAbnormalClosure});
}

TEST_F(WebSocketTest, AClosingHandshakeThePeerNeverAnswersEndsAfterTheTimeout) {
  WsPeer peer({.silent = true});
  // The silent peer never answers the close frame, so only this timeout ends the wait. The result
  // is an abnormal close, not 1000.
  auto ws = OpenTo(peer, {.closeTimeout = std::chrono::milliseconds(100)});
  ws->Close();
  ASSERT_TRUE(Pump(*ws, [&] { return !events.closes.empty(); }));
  EXPECT_EQ(events.closes, std::vector<int>{WebSocket::kAbnormalClosure});
  EXPECT_EQ(ws->GetState(), WebSocket::State::Closed);
}

TEST_F(WebSocketTest, AHandlerMayDestroyTheSocket) {
  WsPeer peer;
  auto ws = OpenTo(peer);
  // Replaces the recorder's handler. The push comes first because m and the handler's own captures
  // may go with the socket in reset.
  ws->OnMessage = [&](const std::string& m) {
    events.messages.push_back(m);
    ws.reset();
  };
  peer.SendText("one");
  peer.SendText("two");
  peer.SendText("three");
  ASSERT_TRUE(PumpUntil(
      [&] {
        // The socket can vanish during the wait, so the pointer is tested before each Dispatch.
        // The Pump helper holds a plain reference and could not do that.
        if (ws) ws->Dispatch();
      },
      [&] { return ws == nullptr; }));
  // "two" and "three" were sent as well, but nothing may be delivered once the handler has
  // destroyed the socket.
  EXPECT_EQ(events.messages, std::vector<std::string>{"one"});
}

class SecureWebSocketTest : public WebSocketTest {
 protected:
  // The peer is given a pointer to this, so it lives in the fixture and outlasts the peers made in
  // the tests.
  velmora_test::TestIdentity identity = velmora_test::MakeSelfSignedIdentity();
};

TEST_F(SecureWebSocketTest, OpensWhenTheCertificateCheckAcceptsTheServersKey) {
  WsPeer peer({.tls = &identity});
  std::vector<std::uint8_t> presented;
  // The check receives the server's certificate as DER bytes and its result decides. Comparing the
  // public key lets a self-signed certificate pass, which the next test shows is refused when
  // there is no check.
  auto ws = OpenTo(peer, {.certificateCheck = [&](std::span<const std::uint8_t> der) {
                     presented.assign(der.begin(), der.end());
                     return engine::net::PublicKeyHex(der) == identity.publicKeyHex;
                   }});
  ASSERT_EQ(ws->GetState(), WebSocket::State::Open);
  EXPECT_EQ(presented, identity.certificateDer);
  peer.SendText("secret channel");
  ASSERT_TRUE(Pump(*ws, [&] { return !events.messages.empty(); }));
  EXPECT_EQ(events.messages[0], "secret channel");
}

TEST_F(SecureWebSocketTest, RefusesAServerTheCheckRejectsOrNoTrustedAuthoritySigned) {
  // Both cases fail before opening, and errorPart tells the reasons apart: the first is turned
  // down by the check itself, the second has no check and fails in the TLS handshake because the
  // certificate is self-signed.
  const struct {
    const char* name;
    engine::net::CertificateCheck check;
    const char* errorPart;
  } cases[] = {
      {"pin mismatch", [](std::span<const std::uint8_t>) { return false; }, "certificate check"},
      {"no pin, self-signed", nullptr, "TLS handshake"},
  };
  for (const auto& c : cases) {
    events = {};
    WsPeer peer({.tls = &identity});
    WebSocket ws(peer.Url(), {.certificateCheck = c.check});
    events.Attach(ws);
    ws.Connect();
    ASSERT_TRUE(Pump(ws, [&] { return !events.closes.empty(); })) << c.name;
    EXPECT_EQ(events.opens, 0) << c.name;
    ASSERT_EQ(events.errors.size(), 1u) << c.name;
    EXPECT_NE(events.errors[0].find(c.errorPart), std::string::npos) << events.errors[0];
    EXPECT_EQ(events.closes, std::vector<int>{WebSocket::kAbnormalClosure}) << c.name;
  }
}

}  // namespace

// A short text after a long one must not wait for the long one's acknowledgement (Nagle).
TEST_F(WebSocketTest, TheConnectionSendsWithoutNagleDelay) {
  WsPeer peer;
  auto ws = OpenTo(peer);
  ASSERT_EQ(ws->GetState(), WebSocket::State::Open);
  const std::string url = peer.Url();
  const auto port = static_cast<std::uint16_t>(
      std::stoi(url.substr(url.rfind(':') + 1, url.rfind('/') - url.rfind(':') - 1)));
  // The client's end is the socket whose peer is the listening port.
  const std::vector<bool> client = velmora_test::NoDelayOfSockets(
      [port](std::uint16_t, std::uint16_t peerPort) { return peerPort == port; });
  // Exactly one socket must match, so finding none fails too.
  EXPECT_EQ(client, std::vector<bool>{true});
}
