/*
 * Plays one timed video at a time and reports how it ended through the callback given to Show. The
 * playing video sits in a single shared state; Advance adds time to it, and both Advance and Close
 * end it through Finish. Nothing moves on by itself, so the owner has to keep calling Advance.
 * There is no locking, so the calls belong on one thread.
 */
#include "services/Advertising.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/log/Log.h"

namespace services {
namespace {

struct Video {
  AdKind kind = AdKind::Interstitial;
  double elapsed = 0;
  std::function<void(AdOutcome)> done;
};

struct State {
  std::optional<Video> playing;
  int started[2] = {0, 0};
};
State& S() {
  static State s;
  return s;
}

// The callback is moved out and the state cleared before it is called, so the callback may itself
// start the next video with Show.
void Finish(AdOutcome outcome) {
  auto& s = S();
  if (!s.playing) return;
  auto done = std::move(s.playing->done);
  engine::log::Info("The {} video ended: {}", AdKindName(s.playing->kind),
                    outcome == AdOutcome::Completed ? "watched to the end" : "closed early");
  s.playing.reset();
  if (done) done(outcome);
}

}  // namespace

std::string AdKindName(AdKind kind) {
  return kind == AdKind::Rewarded ? "rewarded" : "between-battles";
}

void Advertising::Show(AdKind kind, std::function<void(AdOutcome)> done) {
  auto& s = S();
  if (s.playing) {
    engine::log::Info("A {} video was asked for while another plays; it is not shown",
                      AdKindName(kind));
    if (done) done(AdOutcome::Unavailable);
    return;
  }
  ++s.started[kind == AdKind::Rewarded ? 1 : 0];
  s.playing = Video{kind, 0, std::move(done)};
  engine::log::Info("A {} video starts ({} s)", AdKindName(kind), kVideoSeconds);
}

bool Advertising::Playing() {
  return S().playing.has_value();
}

AdKind Advertising::PlayingKind() {
  return S().playing ? S().playing->kind : AdKind::Interstitial;
}

double Advertising::Elapsed() {
  return S().playing ? S().playing->elapsed : 0.0;
}

double Advertising::Progress() {
  return std::clamp(Elapsed() / kVideoSeconds, 0.0, 1.0);
}

bool Advertising::CanClose() {
  const auto& p = S().playing;
  // A rewarded video can be closed at any moment, though before kVideoSeconds that ends it as
  // Skipped; the other kind must first run for kCloseAfterSeconds.
  return p && (p->kind == AdKind::Rewarded || p->elapsed >= kCloseAfterSeconds);
}

void Advertising::Close() {
  if (!CanClose()) return;
  Finish(S().playing->elapsed >= kVideoSeconds ? AdOutcome::Completed : AdOutcome::Skipped);
}

void Advertising::Advance(double seconds) {
  auto& p = S().playing;
  if (!p || seconds <= 0) return;
  p->elapsed += seconds;
  if (p->elapsed >= kVideoSeconds) Finish(AdOutcome::Completed);
}

int Advertising::Started(AdKind kind) {
  return S().started[kind == AdKind::Rewarded ? 1 : 0];
}

void Advertising::Reset() {
  // A video still playing is dropped without its callback being called.
  S() = State{};
}

}  // namespace services
