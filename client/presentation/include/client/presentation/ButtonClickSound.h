#pragma once
// ButtonClickSound: the click of a button. It reads "SoundVolume" and "SoundMute" when it is set
// up (the button starts, or is shown again without a source), gives the button a source with the
// sound bundle's clip SoundId and plays it on every click. A closing button (isClosedButton: it
// hides or destroys its own window, or leaves the screen) plays its click on a separate object
// "CloseSound", kept across screen loads, that removes itself once the sound is over, so the click
// is heard in full; being a new source, it takes the stored volume and mute as they are when it
// plays. Main thread only.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace velmora {

class ButtonClickSound : public engine::Component {
 public:
  int SoundId = 0;
  bool isClosedButton = false;
  float systemVolume = 0.5f;
  int systemMute = 0;

  void SetSound();
  void SetVolume();
  void AddSondOnClick();
  void PlaySound();
  void PlayOnDestroy();
  // Removes the object 2 s after the sound starts, or 1 s after it stops when it is longer.
  static void WaitForSound(engine::audio::AudioSource& source, engine::GameObject& object);

  void Start() override;
  void OnEnable() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void Apply(engine::audio::AudioSource& source) const;
  engine::Ref<engine::audio::AudioSource> source_;
  bool started_ = false;
  bool listening_ = false;
};

}  // namespace velmora
