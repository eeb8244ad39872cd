/*
 * Mixes the voices of one shared state into a stereo buffer. Play, Stop and SetVolume only set a
 * voice's target and ramp step; Render moves gains and positions, adds the samples and then drops
 * finished voices. Render is reached from the device's callback or, with no device lock set, from
 * AdvanceTo. Main-thread changes to the voices hold a Guard, and a pointer from Find is good only
 * while it lasts.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::audio {
namespace {

struct Voice {
  int id = 0;
  AudioClipRef clip;
  AudioGroup group = AudioGroup::Sounds;
  std::size_t frame = 0;
  bool loop = false;
  float gain = 0;    // now
  float target = 0;  // where the ramp goes
  float step = 0;    // gain change per frame, > 0
  // Together with gain 0 this marks the voice for removal.
  bool stopping = false;
};

struct State {
  std::vector<Voice> voices;
  std::array<float, 2> groups{1.f, 1.f};
  int nextId = 1;
  // Negative until the first AdvanceTo marks the clock.
  double renderedTo = -1;
  bool capture = false;
  std::vector<float> captured;
  std::vector<float> scratch;
  void (*lock)() = nullptr;
  void (*unlock)() = nullptr;
};

State& S() {
  static State s;
  return s;
}

// Holds the device off the state for the length of a main-thread change.
struct Guard {
  Guard() {
    if (S().lock) S().lock();
  }
  ~Guard() {
    if (S().unlock) S().unlock();
  }
};

Voice* Find(int id) {
  for (Voice& v : S().voices)
    if (v.id == id) return &v;
  return nullptr;
}

float StepFor(float from, float to, float seconds) {
  // A change from 0 to 1 in 0.005 s takes 220.5 frames, a step of about 0.0045. The lower bound of
  // 1e-7 keeps the step above 0 when both levels are equal.
  const float frames = std::max(1.f, std::max(seconds, Mixer::kDeclick) * Mixer::kRate);
  return std::max(std::abs(to - from) / frames, 1e-7f);
}

void RenderVoice(Voice& v, float* out, int frames, float bus) {
  const std::vector<float>& pcm = v.clip->pcm();
  const std::size_t length = pcm.size() / 2;
  for (int i = 0; i < frames; ++i) {
    if (v.frame >= length) {
      if (!v.loop || length == 0) {
        v.stopping = true;
        v.gain = 0;
        return;
      }
      v.frame = 0;  // the clip's end joins its start: no gap, no jump
    }
    if (v.gain < v.target)
      v.gain = std::min(v.target, v.gain + v.step);
    else if (v.gain > v.target)
      v.gain = std::max(v.target, v.gain - v.step);
    const float g = v.gain * bus;
    out[2 * i] += pcm[2 * v.frame] * g;
    out[2 * i + 1] += pcm[2 * v.frame + 1] * g;
    ++v.frame;
    // Only a stopping voice ends at gain 0; a muted one keeps moving, so unmuting comes back in
    // the right place.
    if (v.stopping && v.gain <= 0) return;
  }
}

}  // namespace

int Mixer::Play(AudioClipRef clip, AudioGroup group, float volume, bool loop, float fadeIn) {
  if (!clip || clip->pcm().empty()) return 0;
  Guard g;
  Voice v;
  v.id = S().nextId++;
  if (S().nextId <= 0) S().nextId = 1;
  v.clip = std::move(clip);
  v.group = group;
  v.loop = loop;
  v.target = std::clamp(volume, 0.f, 1.f);
  v.step = StepFor(0, v.target, fadeIn);
  S().voices.push_back(std::move(v));
  return S().voices.back().id;
}

void Mixer::Stop(int voice, float fadeOut) {
  Guard g;
  if (Voice* v = Find(voice)) {
    v->stopping = true;
    v->target = 0;
    // A second Stop restarts from the current gain, which lets a short ramp cut off a long fade.
    v->step = StepFor(v->gain, 0, fadeOut);
  }
}

void Mixer::SetVolume(int voice, float volume) {
  Guard g;
  Voice* v = Find(voice);
  if (v == nullptr || v->stopping) return;
  volume = std::clamp(volume, 0.f, 1.f);
  // Sources repeat their level on each update; without this the 5 ms ramp would replace a long
  // fade-in.
  if (std::abs(v->target - volume) < 1e-6f) return;
  v->target = volume;
  v->step = StepFor(v->gain, volume, kDeclick);
}

bool Mixer::IsPlaying(int voice) {
  Guard g;
  const Voice* v = Find(voice);
  return v != nullptr && !v->stopping;
}

bool Mixer::IsSounding(int voice) {
  Guard g;
  return Find(voice) != nullptr;
}

void Mixer::SetGroupVolume(AudioGroup group, float volume) {
  Guard g;
  S().groups[static_cast<int>(group)] = std::clamp(volume, 0.f, 1.f);
}

float Mixer::GroupVolume(AudioGroup group) {
  return S().groups[static_cast<int>(group)];
}

void Mixer::StopAll() {
  Guard g;
  S().voices.clear();
}

void Mixer::Render(float* out, int frames) {
  State& s = S();
  // Takes no Guard: SDL already holds the device lock during its callback.
  for (Voice& v : s.voices) RenderVoice(v, out, frames, s.groups[static_cast<int>(v.group)]);
  std::erase_if(s.voices, [](const Voice& v) { return v.stopping && v.gain <= 0; });
}

void Mixer::AdvanceTo(double seconds) {
  State& s = S();
  if (s.lock) return;  // the device pulls the mix itself
  if (s.renderedTo < 0 || seconds < s.renderedTo) {
    s.renderedTo = seconds;
    return;
  }
  const auto frames = static_cast<int>(std::floor((seconds - s.renderedTo) * kRate));
  if (frames <= 0) return;
  // Only whole frames are counted: 0.0001 s is 4.41 frames, so 4 are rendered and the rest waits
  // for a later call.
  s.renderedTo += static_cast<double>(frames) / kRate;
  s.scratch.assign(static_cast<std::size_t>(frames) * 2, 0.f);
  Render(s.scratch.data(), frames);
  if (s.capture) s.captured.insert(s.captured.end(), s.scratch.begin(), s.scratch.end());
}

void Mixer::StartCapture() {
  S().capture = true;
  S().captured.clear();
}

std::vector<float> Mixer::TakeCapture() {
  S().capture = false;
  std::vector<float> out;
  out.swap(S().captured);
  return out;
}

bool Mixer::capturing() {
  return S().capture;
}

void Mixer::SetDeviceLock(void (*lock)(), void (*unlock)()) {
  // Call this while the device is paused, since no Guard protects the swap.
  S().lock = lock;
  S().unlock = unlock;
}

}  // namespace engine::audio
