#pragma once
// Mixer: our own software mix of every playing sound, 44100 frames a second, interleaved stereo
// floats. Each voice plays one clip (looping ones wrap without a gap) on a group bus (music,
// sounds) with its own volume; every change of level is a short ramp, and starts and stops fade,
// so nothing clicks. A track change crossfades over the fade the caller asks for.
//
// Who pulls the mix: with an audio device open, the device's thread (SDL's callback; the main
// thread's changes take the device lock); without one, the frames do (AdvanceTo, on the clock),
// so a silent run keeps the timing of its sounds and a test can capture what would be heard.
// All calls but the device's pull are for the main thread.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::audio {

enum class AudioGroup { Sounds, Music };

class Mixer {
 public:
  static constexpr int kRate = 44100;
  static constexpr float kDeclick = 0.005f;  // seconds of ramp on every start, stop and change

  // A new voice; its id (never 0) stays valid until the voice ends.
  static int Play(AudioClipRef clip, AudioGroup group, float volume, bool loop, float fadeIn);
  static void Stop(int voice, float fadeOut);
  static void SetVolume(int voice, float volume);
  // Playing and not asked to stop.
  static bool IsPlaying(int voice);
  // Still heard: playing, or fading out after a stop.
  static bool IsSounding(int voice);
  static void SetGroupVolume(AudioGroup group, float volume);
  static float GroupVolume(AudioGroup group);
  static void StopAll();

  // Adds `frames` frames of the mix to `out` (2 floats a frame) and moves every voice on.
  static void Render(float* out, int frames);
  // Without a device: renders the mix up to the clock's `seconds` (the first call only marks).
  static void AdvanceTo(double seconds);
  // Keeps what AdvanceTo renders from now on (tests, the driver's audio level) until it is taken.
  static void StartCapture();
  static std::vector<float> TakeCapture();
  static bool capturing();

  // Set by the device while it pulls the mix on its own thread.
  static void SetDeviceLock(void (*lock)(), void (*unlock)());
};

}  // namespace engine::audio
