/*
 * Runs coroutines that co_await HTTP requests inside a live engine and checks what answer they see
 * and what becomes of a request whose routine is ended early. The fixture registers the client's
 * Pump with the engine, so running frames also moves the network along. The routines write their
 * results into the Requester that owns them, and the tests run frames until that component shows
 * an answer. The last test uses no routine: it polls the operation's progress between frames.
 */
#include "engine/net/HttpOperation.h"

#include <gtest/gtest.h>

#include "HttpPeer.h"
#include "PumpUntil.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

using engine::net::HttpClient;
using engine::net::HttpResponse;
using velmora_test::HttpPeer;
using velmora_test::PeerAnswer;
using velmora_test::PumpUntil;
using velmora_test::SeenRequest;

class Requester : public engine::Component {
 public:
  std::optional<HttpResponse> answer;
  // Set right after the co_await in Fetch, so it tells whether the routine got past its wait,
  // whatever the answer was.
  bool resumed = false;
};

// The url is taken by value so that the coroutine frame owns it: the caller's temporary is gone
// long before the request ends. http and owner are not owned and must outlive the body's use of
// them.
engine::Routine Fetch(HttpClient& http, std::string url, Requester* owner) {
  auto request = http.Get(std::move(url));
  co_await request;
  owner->resumed = true;
  owner->answer = request->response();
}

// The second body is built from the first answer, so the second request cannot start before the
// first is done. Against an echoing peer "one" comes back and "one+two" goes out.
engine::Routine PostTwice(HttpClient& http, std::string url, Requester* owner) {
  auto first = http.Post(url, "one", {{"Content-Type", "application/json"}});
  co_await first;
  auto second = http.Post(url, first->response().body + "+two");
  co_await second;
  owner->answer = second->response();
}

class HttpOperationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<engine::Engine>();
    pump_ = engine_->AddPump([this] { http.Pump(); });
    requester = &engine::GameObject::Create("Requester").AddComponent<Requester>();
  }
  // The pump's lambda reaches http through this, so it is taken off before the engine goes. http
  // is a member and still alive while the engine is torn down.
  void TearDown() override {
    engine_->RemovePump(pump_);
    engine_.reset();
  }
  bool RunUntil(const std::function<bool()>& done) {
    return PumpUntil([&] { engine_->RunFrame(); }, done);
  }

  HttpClient http;
  std::unique_ptr<engine::Engine> engine_;
  int pump_ = 0;
  Requester* requester = nullptr;
};

TEST_F(HttpOperationTest, ARoutineContinuesWithTheAnswerInTheFrameItArrives) {
  HttpPeer peer([](const SeenRequest& r) { return PeerAnswer{200, "got " + r.target}; });
  requester->StartCoroutine(Fetch(http, peer.BaseUrl() + "/invent/getInvent", requester));
  ASSERT_TRUE(RunUntil([&] { return requester->answer.has_value(); }));
  EXPECT_TRUE(requester->answer->Ok());
  EXPECT_EQ(requester->answer->body, "got /invent/getInvent");
}

TEST_F(HttpOperationTest, ARoutineCanChainRequests) {
  HttpPeer peer([](const SeenRequest& r) { return PeerAnswer{200, r.body}; });
  requester->StartCoroutine(PostTwice(http, peer.BaseUrl() + "/echo", requester));
  ASSERT_TRUE(RunUntil([&] { return requester->answer.has_value(); }));
  EXPECT_EQ(requester->answer->body, "one+two");
  ASSERT_EQ(peer.SeenCount(), 2u);
  // Headers belong to one request: the Content-Type given to the first post must not turn up on
  // the second.
  EXPECT_EQ(peer.Seen()[1].Header("Content-Type"), std::nullopt);
}

TEST_F(HttpOperationTest, ARoutineWhoseOwnerGoesEndsWithoutItsAnswerAndCancelsTheRequest) {
  const struct {
    const char* name;
    std::function<void(Requester&, engine::Coroutine&)> end;
  } cases[] = {
      {"component destroyed",
       [](Requester& r, engine::Coroutine&) {
         engine::Object::Destroy(r.gameObject());
       }},
      {"component disabled",
       [](Requester& r, engine::Coroutine&) {
         r.SetEnabled(false);
       }},
      {"object deactivated",
       [](Requester& r, engine::Coroutine&) {
         r.gameObject().SetActive(false);
       }},
      {"routine stopped",
       [](Requester& r, engine::Coroutine& c) {
         r.StopCoroutine(c);
       }},
  };
  for (const auto& c : cases) {
    // Returning nullopt makes the peer hold the request unanswered, so it is still in flight when
    // the routine is ended.
    HttpPeer peer([](const SeenRequest&) -> std::optional<PeerAnswer> { return std::nullopt; });
    auto* owner = &engine::GameObject::Create(c.name).AddComponent<Requester>();
    // Points into the component, so it may be read only in the cases where the component lives on.
    bool* resumed = &owner->resumed;
    engine::Coroutine routine = owner->StartCoroutine(Fetch(http, peer.BaseUrl() + "/hold", owner));
    ASSERT_TRUE(RunUntil([&] { return peer.HeldCount() == 1; })) << c.name;
    ASSERT_EQ(http.Pending(), 1u);

    c.end(*owner, routine);
    // One frame is all the ending gets to finish the routine and take its request off the pending
    // count.
    engine_->RunFrame();
    EXPECT_TRUE(routine.isDone()) << c.name;
    EXPECT_EQ(http.Pending(), 0u) << c.name;

    // After the destroyed case the flag's memory is gone with its component. In the others the
    // held answer is let go and five frames give it the chance to wake the routine wrongly.
    if (std::string(c.name) != "component destroyed") {
      peer.ReleaseHeld({200, "too late"});
      for (int i = 0; i < 5; ++i) engine_->RunFrame();
      EXPECT_FALSE(*resumed) << c.name;
    }
  }
}

}  // namespace

namespace {

// The share received grows to 1 and never passes it; an answer of unknown length shows 0 until
// it is done.
TEST_F(HttpOperationTest, ProgressFollowsTheAnswerUpToItsAnnouncedLength) {
  const std::string big(8 << 20, 'b');
  for (const bool chunked : {false, true}) {
    HttpPeer peer([&](const SeenRequest&) { return PeerAnswer{200, big, chunked}; });
    engine::net::HttpRequest request;
    request.url = peer.BaseUrl() + "/bundle";
    // Twice the 8 MiB body, so the size limit plays no part here.
    request.maxResponseBytes = 16u << 20;
    auto op = http.Start(std::move(request));
    EXPECT_FLOAT_EQ(op->progress(), 0.f);
    float last = 0;
    bool monotonic = true;
    ASSERT_TRUE(RunUntil([&] {
      const float p = op->progress();
      monotonic &= p >= last && p <= 1.f;
      // A chunked answer announces no length, so there is no share to compute until the end, when
      // progress goes straight from 0 to 1.
      if (chunked && !op->isDone()) monotonic &= p == 0.f;
      last = p;
      return op->isDone();
    }));
    EXPECT_TRUE(monotonic) << (chunked ? "chunked" : "with length");
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_EQ(op->response().body.size(), big.size());
  }
}

}  // namespace
