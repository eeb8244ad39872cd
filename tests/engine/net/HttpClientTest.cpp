/*
 * Runs the HTTP client against a test peer and checks results, the bytes sent, cancellation, saved
 * downloads and the limits on each pump. Callbacks come out of Pump, so the tests pump until a
 * condition holds. The peer's handler answers at once or holds a request until the test releases
 * it, which lets a test act while a request is under way. Tests that need other limits make their
 * own client, and a derived fixture adds a self-signed identity for encrypted connections.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "HttpPeer.h"
#include "PumpUntil.h"
#include "TempFolder.h"
#include "TestIdentity.h"
#include "UnusedPort.h"
#include "engine/net/Query.h"

namespace {

using engine::net::HttpClient;
using engine::net::HttpMethod;
using engine::net::HttpRequest;
using engine::net::HttpRequestHandle;
using engine::net::HttpResponse;
using velmora_test::HttpPeer;
using velmora_test::PeerAnswer;
using velmora_test::PumpUntil;
using velmora_test::SeenRequest;

// The limit expected for a request that sets no maxResponseBytes; it has to match the client's
// default.
constexpr std::size_t kAnswerLimit = 16 * 1024 * 1024;

HttpPeer::Handler Answer(PeerAnswer answer) {
  // The answer is captured by value, so the handler stays valid after this call and gives the same
  // answer to every request.
  return [answer](const SeenRequest&) {
    return answer;
  };
}

// Requests to "/hold" wait for ReleaseHeld; everything else is answered "ok".
HttpPeer::Handler HoldOnly() {
  // The return type is spelled out because the two branches return different types, which the
  // compiler could not deduce.
  return [](const SeenRequest& r) -> std::optional<PeerAnswer> {
    if (r.target == "/hold") return std::nullopt;
    return PeerAnswer{200, "ok"};
  };
}

class HttpClientTest : public ::testing::Test {
 protected:
  // Sends one request and pumps until its answer.
  HttpResponse Exchange(HttpRequest request) {
    std::optional<HttpResponse> answer;
    client.Send(std::move(request), [&](HttpResponse r) { answer = std::move(r); });
    EXPECT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return answer.has_value(); }));
    // When no answer came in time the check above has failed, and a default response lets the
    // caller's own checks still run.
    return answer.value_or(HttpResponse{});
  }

  HttpClient client;
};

TEST_F(HttpClientTest, GetSendsThePercentEncodedAddressAndTheGivenHeadersOnly) {
  HttpPeer peer(Answer({200, R"({"id":7})"}));
  // The values hold characters with a meaning in a query. The "&" and "=" in the name must be
  // encoded, or "Bob&admin=True" would add a parameter of its own; "+" becomes %2B and a space
  // becomes %20.
  const std::string url = engine::net::WithQuery(
      peer.BaseUrl() + "/friends/find",
      {{"token", "t0k+n/="}, {"accountId", "acc 1"}, {"name", "Bob&admin=True"}});
  const HttpResponse r = Exchange({.url = url, .headers = {{"X-Client", "velmora"}}});

  EXPECT_EQ(r.result, HttpResponse::Result::Success);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, R"({"id":7})");
  EXPECT_TRUE(r.error.empty());
  ASSERT_EQ(peer.SeenCount(), 1u);
  const SeenRequest seen = peer.Seen()[0];
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.target,
            "/friends/find?token=t0k%2Bn%2F%3D&accountId=acc%201&name=Bob%26admin%3DTrue");
  EXPECT_EQ(seen.Header("X-Client"), "velmora");
  // Header gives an optional, so this checks that the header is absent and not merely empty.
  EXPECT_FALSE(seen.Header("Content-Type"));
  EXPECT_FALSE(seen.Header("Content-Length"));
  EXPECT_TRUE(seen.body.empty());
}

TEST_F(HttpClientTest, PostSendsTheBodyByteForByteWithTheCallersContentTypeOnly) {
  const struct {
    const char* name;
    std::string body;
    bool json;
  } cases[] = {
      {"json record", "{\"name\":\"\xD0\x9A\xD0\xB8\xD0\xBC\",\"gold\":null}", true},
      {"empty body", "", true},
      {"plain text, no content type", "acc-42", false},
      {"two megabytes", std::string(2 * 1024 * 1024, 'x'), true},
  };
  for (const auto& c : cases) {
    // A fresh peer for each case starts the count of seen requests at zero.
    HttpPeer peer(Answer({200, "true"}));
    HttpRequest request{.method = HttpMethod::Post, .url = peer.BaseUrl() + "/invent/update"};
    if (c.json) request.headers = {{"Content-Type", "application/json"}};
    request.body = c.body;
    const HttpResponse r = Exchange(std::move(request));
    EXPECT_TRUE(r.Ok()) << c.name << ": " << r.error;
    ASSERT_EQ(peer.SeenCount(), 1u) << c.name;
    const SeenRequest seen = peer.Seen()[0];
    EXPECT_EQ(seen.method, "POST") << c.name;
    EXPECT_EQ(seen.body, c.body) << c.name;
    // The empty body still announces its length, as "0".
    EXPECT_EQ(seen.Header("Content-Length"), std::to_string(c.body.size())) << c.name;
    // Without a type from the caller the header must be missing; no default may be put in.
    EXPECT_EQ(seen.Header("Content-Type"),
              c.json ? std::optional<std::string>("application/json") : std::nullopt)
        << c.name;
    // An Expect header would make the client wait for the server's go-ahead before sending the
    // body; none may be sent, even with two megabytes.
    EXPECT_FALSE(seen.Header("Expect")) << c.name;
  }
}

TEST_F(HttpClientTest, AnErrorStatusIsAnHttpErrorThatKeepsTheBody) {
  const struct {
    int status;
    HttpResponse::Result result;
  } cases[] = {
      {200, HttpResponse::Result::Success},   {204, HttpResponse::Result::Success},
      {400, HttpResponse::Result::HttpError}, {404, HttpResponse::Result::HttpError},
      {500, HttpResponse::Result::HttpError},
  };
  for (const auto& c : cases) {
    // A 204 answer has no body in HTTP, so its case expects an empty one.
    HttpPeer peer(Answer({c.status, c.status == 204 ? "" : "{\"error\":\"boom\"}"}));
    const HttpResponse r = Exchange({.url = peer.BaseUrl() + "/x"});
    EXPECT_EQ(r.result, c.result) << c.status;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.status == 204 ? "" : "{\"error\":\"boom\"}") << c.status;
    // The error text is filled exactly when the result is not Success.
    EXPECT_EQ(r.error.empty(), c.result == HttpResponse::Result::Success) << c.status;
  }
}

TEST_F(HttpClientTest, ARefusedConnectionIsANetworkError) {
  const HttpResponse r = Exchange(
      {.url = "http://127.0.0.1:" + std::to_string(velmora_test::UnusedLoopbackPort()) + "/x"});
  EXPECT_EQ(r.result, HttpResponse::Result::NetworkError);
  // No answer arrived, so there is no status to report and it stays 0.
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error.empty());
}

TEST_F(HttpClientTest, AnAnswerOverTheLimitIsRefusedWhetherItsLengthIsKnownOrNot) {
  // An answer of exactly the limit passes and one byte more is refused. A chunked answer does not
  // tell its length beforehand, so its bytes have to be counted as they come in.
  const struct {
    std::size_t size;
    bool chunked;
    bool refused;
  } cases[] = {
      {kAnswerLimit, false, false},
      {kAnswerLimit, true, false},
      {kAnswerLimit + 1, false, true},
      {kAnswerLimit + 1, true, true},
  };
  for (const auto& c : cases) {
    HttpPeer peer(Answer({200, std::string(c.size, 'z'), c.chunked}));
    const HttpResponse r = Exchange({.url = peer.BaseUrl() + "/big"});
    const std::string label = std::to_string(c.size) + (c.chunked ? " chunked" : " sized");
    if (c.refused) {
      EXPECT_EQ(r.result, HttpResponse::Result::NetworkError) << label;
      EXPECT_NE(r.error.find("larger than"), std::string::npos) << label << ": " << r.error;
      // The part received before the refusal is not handed out.
      EXPECT_TRUE(r.body.empty()) << label;
    } else {
      EXPECT_TRUE(r.Ok()) << label << ": " << r.error;
      EXPECT_EQ(r.body.size(), c.size) << label;
    }
  }
}

TEST_F(HttpClientTest, AMalformedHeaderIsRefusedWithoutSendingAndWithoutCallingBackInsideSend) {
  HttpPeer peer(Answer({200, "ok"}));
  std::optional<HttpResponse> answer;
  // The line break inside the value would end this header and start a second one, "X-Admin: 1", on
  // the wire.
  client.Send({.url = peer.BaseUrl() + "/x", .headers = {{"X-Evil", "a\r\nX-Admin: 1"}}},
              [&](HttpResponse r) { answer = std::move(r); });
  // Even a request refused at once reports through the next Pump, so the caller has its id and
  // finished state before the callback runs.
  EXPECT_FALSE(answer.has_value());
  client.Pump();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->result, HttpResponse::Result::NetworkError);
  EXPECT_EQ(peer.SeenCount(), 0u);
}

TEST_F(HttpClientTest, ACallerSetTimeLimitEndsAnUnansweredRequest) {
  HttpPeer peer(HoldOnly());
  // The peer holds the request until after the exchange, so only the time limit can end it.
  const HttpResponse r =
      Exchange({.url = peer.BaseUrl() + "/hold", .timeout = std::chrono::milliseconds(100)});
  EXPECT_EQ(r.result, HttpResponse::Result::NetworkError);
  peer.ReleaseHeld({200, "late"});
}

TEST_F(HttpClientTest, ACancelledRequestNeverCallsBack) {
  HttpPeer peer(HoldOnly());
  bool cancelledCalled = false;
  const auto id =
      client.Send({.url = peer.BaseUrl() + "/hold"}, [&](HttpResponse) { cancelledCalled = true; });
  // Waiting until the peer holds the request makes sure the cancel meets one already sent.
  ASSERT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return peer.HeldCount() == 1; }));
  client.Cancel(id);
  // Cancelling an id that is already gone must do nothing.
  client.Cancel(id);
  EXPECT_EQ(client.Pending(), 0u);
  peer.ReleaseHeld({200, "answer for nobody"});
  // A whole exchange on the same client gives the released answer time to arrive, so a wrong
  // callback would have shown by the check below.
  EXPECT_TRUE(Exchange({.url = peer.BaseUrl() + "/after"}).Ok());
  EXPECT_FALSE(cancelledCalled);
}

TEST_F(HttpClientTest, ARequestHandleCancelsWhenItsOwnerGoesAndOutlivesTheClientSafely) {
  HttpPeer peer(HoldOnly());
  bool called = false;
  {
    // The handle's destructor cancels the request when this scope ends.
    HttpRequestHandle handle(client, client.Send({.url = peer.BaseUrl() + "/hold"},
                                                 [&](HttpResponse) { called = true; }));
    ASSERT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return peer.HeldCount() == 1; }));
  }
  EXPECT_EQ(client.Pending(), 0u);

  HttpRequestHandle survivor;
  {
    // This client is destroyed before the handle, with its request still held by the peer. The
    // later Cancel must notice that and not reach into the dead client.
    HttpClient shortLived;
    survivor = HttpRequestHandle(shortLived, shortLived.Send({.url = peer.BaseUrl() + "/hold"},
                                                             [&](HttpResponse) { called = true; }));
  }
  survivor.Cancel();
  peer.ReleaseHeld({200, "x"});
  EXPECT_TRUE(Exchange({.url = peer.BaseUrl() + "/after"}).Ok());
  EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, ACallbackMayDestroyTheClientWithOtherAnswersStillWaiting) {
  HttpPeer peer(HoldOnly());
  auto owned = std::make_unique<HttpClient>();
  int calls = 0;
  for (int i = 0; i < 3; ++i) {
    // The first callback destroys the client from inside that client's own Pump. The other two
    // answers are then dropped, so the count stays at 1.
    owned->Send({.url = peer.BaseUrl() + "/hold"}, [&](HttpResponse) {
      ++calls;
      owned.reset();
    });
  }
  ASSERT_TRUE(PumpUntil([&] { owned->Pump(); }, [&] { return peer.HeldCount() == 3; }));
  peer.ReleaseHeld({200, "x"});
  ASSERT_TRUE(PumpUntil(
      [&] {
        // The step may run again after the callback has cleared the pointer.
        if (owned) owned->Pump();
      },
      [&] { return owned == nullptr; }));
  EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, ManyRequestsInFlightAllComeBackOnce) {
  HttpPeer peer([](const SeenRequest& r) { return PeerAnswer{200, r.target}; });
  constexpr int kCount = 200;
  std::vector<int> answered(kCount, 0);
  for (int i = 0; i < kCount; ++i) {
    // The peer answers with the request's own target, so a body given to the wrong callback shows.
    // The index is captured by value because the loop variable is gone by then, and the counters
    // catch lost and doubled answers.
    client.Send({.url = peer.BaseUrl() + "/n/" + std::to_string(i)}, [&, i](HttpResponse r) {
      EXPECT_EQ(r.body, "/n/" + std::to_string(i));
      ++answered[i];
    });
  }
  ASSERT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return client.Pending() == 0; }));
  EXPECT_EQ(answered, std::vector<int>(kCount, 1));
}

// A file that cannot be opened reads as empty here, so the tests check separately whether a file
// exists.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(HttpClientTest, ASavedAnswerGoesToItsFileAndPastTheWatcherInOrder) {
  // The pattern repeats every 251 bytes, which does not divide the usual power-of-two buffer
  // sizes, so a dropped, doubled or swapped block changes the content. The extra 17 bytes leave a
  // last piece that fills no such buffer.
  const std::string body = [] {
    std::string b(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 31 % 251);
    return b;
  }();
  velmora_test::TempFolder dir;
  for (const bool chunked : {false, true}) {
    HttpPeer peer(Answer({200, body, chunked}));
    std::string seen;
    const auto file = dir.path() / (chunked ? "chunked.bin" : "sized.bin");
    const HttpResponse r = Exchange({.url = peer.BaseUrl() + "/bundle",
                                     .saveTo = file,
                                     .onBodyBytes = [&](std::string_view piece) {
                                       seen.append(piece);
                                     }});
    ASSERT_TRUE(r.Ok()) << r.error;
    // A saved answer is not kept in memory as well.
    EXPECT_TRUE(r.body.empty());
    // Comparing inside EXPECT_TRUE keeps three megabytes of bytes out of a failure message.
    EXPECT_TRUE(seen == body) << "the watcher saw " << seen.size() << " bytes";
    EXPECT_TRUE(ReadAll(file) == body) << "the file holds " << ReadAll(file).size() << " bytes";
  }
}

TEST_F(HttpClientTest, ASavedRequestLeavesNoFileUnlessItSucceeds) {
  velmora_test::TempFolder dir;
  const auto file = dir.path() / "answer.bin";
  {
    HttpPeer peer(Answer({200, ""}));
    EXPECT_TRUE(Exchange({.url = peer.BaseUrl() + "/empty", .saveTo = file}).Ok());
    EXPECT_TRUE(std::filesystem::exists(file)) << "an empty body leaves an empty file";
    EXPECT_EQ(ReadAll(file), "");
    // The file is removed so that the blocks below can tell by its absence that nothing was
    // written.
    std::filesystem::remove(file);
  }
  {
    HttpPeer peer(Answer({404, R"({"error":"object_not_found"})"}));
    const HttpResponse r = Exchange({.url = peer.BaseUrl() + "/missing", .saveTo = file});
    EXPECT_EQ(r.result, HttpResponse::Result::HttpError);
    EXPECT_EQ(r.body, R"({"error":"object_not_found"})") << "an error answer stays in memory";
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  {
    HttpPeer peer(Answer({200, std::string(1024 * 1024, 'z')}));
    HttpRequest request{.url = peer.BaseUrl() + "/big", .saveTo = file};
    // The limit of 1000 bytes is far below the one megabyte body, so the download is broken off
    // after it was accepted with status 200.
    request.maxResponseBytes = 1000;
    EXPECT_EQ(Exchange(std::move(request)).result, HttpResponse::Result::NetworkError);
    EXPECT_FALSE(std::filesystem::exists(file)) << "a refused answer leaves nothing behind";
  }
  {
    HttpPeer peer(Answer({200, "unsaveable"}));
    const HttpResponse r =
        Exchange({.url = peer.BaseUrl() + "/x", .saveTo = dir.path() / "no-such-folder/x.bin"});
    // A target that cannot be opened counts as a network error although the server answered 200,
    // and the text names the path.
    EXPECT_EQ(r.result, HttpResponse::Result::NetworkError);
    EXPECT_NE(r.error.find("no-such-folder"), std::string::npos) << r.error;
  }
}

TEST_F(HttpClientTest, ACancelledDownloadRemovesWhatItSaved) {
  velmora_test::TempFolder dir;
  const auto file = dir.path() / "part.bin";
  // Without a download budget the client reads one piece per pump, so a large answer is still
  // coming in when it is cancelled.
  HttpPeer peer(Answer({200, std::string(64 * 1024 * 1024, 'p')}));
  // This client hides the fixture's one of the same name for the rest of the test.
  HttpClient client({.downloadBudget = std::chrono::microseconds(0)});
  // The size limit is raised to one gigabyte because the 64 megabyte body would be over the
  // default and end the download before the cancel.
  const auto id = client.Send(
      {.url = peer.BaseUrl() + "/slow", .maxResponseBytes = std::size_t{1} << 30, .saveTo = file},
      [](HttpResponse) { ADD_FAILURE() << "a cancelled download called back"; });
  ASSERT_TRUE(
      PumpUntil([&] { client.Pump(); }, [&] { return client.GetProgress(id).received > 0; }));
  EXPECT_TRUE(std::filesystem::exists(file));
  // Cancel has to close and delete the partial file before it returns, as the next line looks
  // without another pump.
  client.Cancel(id);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(HttpClientTest, RequestsToOneHostBeyondItsConnectionLimitWaitTheirTurn) {
  HttpPeer peer(HoldOnly());
  HttpPeer other(Answer({200, "other"}));
  // Six requests go to one host, so two are sent and four have to wait.
  HttpClient limited({.maxConnectionsPerHost = 2});
  std::vector<int> answered;
  for (int i = 0; i < 5; ++i) {
    limited.Send({.url = peer.BaseUrl() + "/hold"}, [&answered, i](HttpResponse r) {
      EXPECT_TRUE(r.Ok()) << r.error;
      answered.push_back(i);
    });
  }
  bool cancelledCalled = false;
  const auto cancelled = limited.Send({.url = peer.BaseUrl() + "/hold"},
                                      [&](HttpResponse) { cancelledCalled = true; });
  ASSERT_TRUE(PumpUntil([&] { limited.Pump(); }, [&] { return peer.HeldCount() == 2; }));
  // The extra pumps give a third connection time to show up if the limit did not hold.
  for (int i = 0; i < 20; ++i) limited.Pump();
  EXPECT_EQ(peer.HeldCount(), 2u) << "no third connection to the same host";
  // Pending counts waiting requests as well as sent ones: five numbered ones and the one to be
  // cancelled.
  EXPECT_EQ(limited.Pending(), 6u);
  // Another host has room of its own.
  std::optional<HttpResponse> fromOther;
  limited.Send({.url = other.BaseUrl() + "/x"}, [&](HttpResponse r) { fromOther = std::move(r); });
  ASSERT_TRUE(PumpUntil([&] { limited.Pump(); }, [&] { return fromOther.has_value(); }));
  EXPECT_EQ(fromOther->body, "other");
  // A waiting request can be cancelled; each release lets the next ones go, in order.
  limited.Cancel(cancelled);
  // Each round releases what the peer holds, because a finished request frees its connection for a
  // waiting one, which is then held in turn. A single release would answer only the first two.
  ASSERT_TRUE(PumpUntil(
      [&] {
        peer.ReleaseHeld({200, "ok"});
        limited.Pump();
      },
      [&] { return answered.size() == 5; }));
  // The first two sent had the connections first; every request was answered once.
  EXPECT_EQ(std::max(answered[0], answered[1]), 1);
  std::sort(answered.begin(), answered.end());
  EXPECT_EQ(answered, (std::vector<int>{0, 1, 2, 3, 4}));
  for (int i = 0; i < 20; ++i) limited.Pump();
  EXPECT_FALSE(cancelledCalled);
  EXPECT_EQ(limited.Pending(), 0u);
}

TEST_F(HttpClientTest, ABurstOfAnswersIsCalledBackOverSeveralPumpsWhenTheBudgetIsSpent) {
  HttpPeer peer(HoldOnly());
  // With a budget of zero the time is used up after the first callback of a pump. One still has to
  // get through each time, or no answer would ever be delivered.
  HttpClient budgeted({.callbackBudget = std::chrono::microseconds(0)});
  std::vector<int> order;
  std::vector<int> pumpOf;
  int pumps = 0;
  for (int i = 0; i < 4; ++i) {
    budgeted.Send({.url = peer.BaseUrl() + "/n/" + std::to_string(i)}, [&, i](HttpResponse r) {
      EXPECT_TRUE(r.Ok());
      order.push_back(i);
      pumpOf.push_back(pumps);
    });
  }
  ASSERT_TRUE(PumpUntil(
      [&] {
        // The count goes up before the pump, so callbacks of one pump record the same number and
        // those of later pumps a higher one.
        ++pumps;
        budgeted.Pump();
      },
      [&] { return budgeted.Pending() == 0; }));
  ASSERT_EQ(order.size(), 4u);
  // Strictly rising numbers mean that no two callbacks shared a pump.
  for (std::size_t i = 1; i < pumpOf.size(); ++i) {
    EXPECT_LT(pumpOf[i - 1], pumpOf[i]) << "one callback per pump once the budget is spent";
  }
}

// The identity is a fixture member because the peers take it by pointer; it outlives any peer made
// inside a test.
class SecureHttpClientTest : public HttpClientTest {
 protected:
  velmora_test::TestIdentity identity = velmora_test::MakeSelfSignedIdentity();
};

TEST_F(SecureHttpClientTest, TheCertificateCheckSeesTheServersCertificateAndDecides) {
  HttpPeer peer(Answer({200, "{\"status\":0}"}), &identity);
  const struct {
    const char* name;
    bool pinMatches;
  } cases[] = {{"matching pin", true}, {"other pin", false}};
  for (const auto& c : cases) {
    // The presented bytes are copied out so that they can be compared once the exchange is over.
    // Both cases expect the check to have run, the refused one too.
    std::vector<std::uint8_t> presented;
    const std::string pin = c.pinMatches ? identity.publicKeyHex : "04ABCDEF";
    const HttpResponse r = Exchange({.url = peer.BaseUrl() + "/Authorization/fbverification",
                                     .certificateCheck = [&](std::span<const std::uint8_t> der) {
                                       presented.assign(der.begin(), der.end());
                                       // PublicKeyHex gives an optional, and one without a value
                                       // equals no text, so a certificate it cannot read is
                                       // refused.
                                       return engine::net::PublicKeyHex(der) == pin;
                                     }});
    EXPECT_EQ(presented, identity.certificateDer) << c.name;
    if (c.pinMatches) {
      EXPECT_TRUE(r.Ok()) << r.error;
      EXPECT_EQ(r.body, "{\"status\":0}");
    } else {
      EXPECT_EQ(r.result, HttpResponse::Result::NetworkError) << c.name;
      EXPECT_NE(r.error.find("certificate check"), std::string::npos) << r.error;
    }
  }
  // Two exchanges were made but one request arrived: a refused certificate ends the connection
  // before the request is sent.
  EXPECT_EQ(peer.SeenCount(), 1u);
}

TEST_F(SecureHttpClientTest, WithoutACheckAServerNoTrustedAuthoritySignedIsRefused) {
  HttpPeer peer(Answer({200, "never"}), &identity);
  // No check is given, so the usual trust rules apply and the self-signed certificate fails them.
  // The peer must not see the request at all.
  const HttpResponse r = Exchange({.url = peer.BaseUrl() + "/x"});
  EXPECT_EQ(r.result, HttpResponse::Result::NetworkError);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(peer.SeenCount(), 0u);
}

}  // namespace
