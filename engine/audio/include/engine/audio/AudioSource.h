#pragma once
// AudioSource: plays one clip at a time (Play and PlayOneShot both replace what it was playing),
// at its volume, silenced by mute. With an audio device the sound goes through SDL_mixer; without
// one (headless, tests) sources stay silent but keep time, so isPlaying turns false when the clip
// would have ended. Main thread only.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine::audio {

class AudioDevice {
 public:
  // Opens the mixer when asked and possible; otherwise sources are silent. Safe to call again.
  static void Open(bool withDevice);
  static void Close();
  static bool isOpen();
};

class AudioSource : public Component {
 public:
  AudioClipRef clip;
  float volume = 1;
  bool mute = false;
  bool loop = false;
  bool playOnAwake = false;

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
  void ApplyVolume();
  int channel_ = -1;
  AudioClipRef playing_;
  double endsAt_ = 0;
  bool looping_ = false;
  float scale_ = 1;
};

}  // namespace engine::audio
