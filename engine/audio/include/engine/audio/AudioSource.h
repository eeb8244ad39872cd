#pragma once
// AudioSource: plays one clip at a time through the Mixer (Play and PlayOneShot both replace what
// it was playing), on its group's bus, at its volume, silenced by mute. With `fade` set, a new
// clip crossfades with the one it replaces over that many seconds (the music); otherwise the old
// one stops with a click-free ramp. Without an audio device the mix still runs on the clock, so
// isPlaying turns false when the clip has ended. Main thread only.
#include <array>
#include <string_view>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodecs.h"

namespace engine::audio {

class AudioDevice {
 public:
  // Opens the platform's audio output when asked and possible; otherwise the mix runs silent on
  // the clock. Safe to call again.
  static void Open(bool withDevice);
  static void Close();
  static bool isOpen();
};

class AudioSource : public Component {
 public:
  AudioClipRef clip;
  AudioGroup group = AudioGroup::Sounds;
  float volume = 1;
  bool mute = false;
  bool loop = false;
  bool playOnAwake = false;
  float fade = 0;  // seconds of crossfade when a new clip replaces the one playing

  void Play();
  void PlayOneShot(AudioClipRef oneShot, float volumeScale = 1);
  void Stop();
  bool isPlaying() const;
  // The clip heard now (the one-shot while it plays), or null.
  const AudioClip* playing() const { return playing_.get(); }

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;
  static void Reflect(TypeBuilder& t);

 private:
  void Begin(AudioClipRef c, float scale, bool loops);
  float Level() const;
  int voice_ = 0;
  int fading_ = 0;  // the voice a crossfade is taking out, or 0
  AudioClipRef playing_;
  float scale_ = 1;
};

}  // namespace engine::audio

template <>
struct engine::EnumNames<engine::audio::AudioGroup> {
  static constexpr std::array<std::pair<engine::audio::AudioGroup, std::string_view>, 2> values{
      {{engine::audio::AudioGroup::Sounds, "Sounds"}, {engine::audio::AudioGroup::Music, "Music"}}};
};
