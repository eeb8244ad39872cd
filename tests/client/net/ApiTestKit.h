#pragma once
// A running engine with the network holder's APIManager, a calling screen component and a
// recording HTTP peer on loopback whose answers the test sets per request.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HttpPeer.h"
#include "PumpUntil.h"
#include "client/net/APIManager.h"
#include "client/state/Configuration.h"
#include "client/state/GameState.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace velmora_test {

// Session values with characters that must be percent-encoded.
inline const std::string kToken = "tok&en=1/x";
inline const std::string kTokenInAddress = "tok%26en%3D1%2Fx";
inline const std::string kAccountId = "acc-7";

// "path?token=...&accountId=acc-7" followed by `extra` ("&key=value...").
inline std::string Target(const std::string& path, const std::string& extra = "") {
  return path + "?token=" + kTokenInAddress + "&accountId=" + kAccountId + extra;
}

// The screen component that starts operations and receives their callbacks.
class Caller : public engine::Component {};

class ApiFixture {
 public:
  ApiFixture()
      : peer_([this](const SeenRequest&) -> std::optional<PeerAnswer> { return NextAnswer(); }) {
    velmora::GameState::Reset();
    engine_ = std::make_unique<engine::Engine>();
    auto& holder = engine::GameObject::Create("ResourceManager");
    holder.SetTag("ResourceManger");
    api = &holder.AddComponent<velmora::APIManager>();
    caller = &engine::GameObject::Create("Screen").AddComponent<Caller>();
    velmora::state::FireAuth::VelmoraToken = kToken;
    velmora::state::FireAuth::id = kAccountId;
    velmora::Configuration::serverURL = peer_.BaseUrl();
  }
  ~ApiFixture() {
    engine_.reset();
    velmora::GameState::Reset();
  }

  // Answers in order; the last one repeats. An empty optional holds the answer.
  void Answer(std::vector<std::optional<PeerAnswer>> answers) {
    std::lock_guard lock(mutex_);
    answers_.assign(answers.begin(), answers.end());
  }
  void Answer(int status, std::string body) { Answer({PeerAnswer{status, std::move(body)}}); }

  // Starts the routine on the caller and runs frames until it has ended.
  bool Finish(engine::Routine routine) { return RunOn(*caller, std::move(routine)); }
  bool RunOn(engine::Component& owner, engine::Routine routine) {
    const engine::Coroutine handle = owner.StartCoroutine(std::move(routine));
    return Frames([&] { return handle.isDone(); });
  }
  bool Frames(const std::function<bool()>& done) {
    return PumpUntil([&] { engine_->RunFrame(); }, done);
  }

  void Step(int frames) { engine_->Step(frames); }

  std::vector<SeenRequest> Seen() const { return peer_.Seen(); }
  HttpPeer& peer() { return peer_; }

  // Log lines written from now on.
  void MarkLog() {
    const auto lines = engine::log::RecentLines();
    logMark_ = lines.empty() ? 0 : lines.back().seq;
  }
  std::vector<std::string> LogSinceMark() const {
    std::vector<std::string> texts;
    for (auto& line : engine::log::RecentLines(logMark_)) texts.push_back(line.text);
    return texts;
  }

  velmora::APIManager* api = nullptr;
  Caller* caller = nullptr;

 private:
  std::optional<PeerAnswer> NextAnswer() {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return PeerAnswer{200, ""};
    auto answer = answers_.front();
    if (answers_.size() > 1) answers_.pop_front();
    return answer;
  }

  std::mutex mutex_;
  std::deque<std::optional<PeerAnswer>> answers_;
  HttpPeer peer_;
  std::unique_ptr<engine::Engine> engine_;
  std::uint64_t logMark_ = 0;
};

}  // namespace velmora_test
