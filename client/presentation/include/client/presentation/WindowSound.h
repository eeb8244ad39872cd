#pragma once
// WindowSound: on a window that opens on an event (a chest's reward window, say); each time the
// window is shown it plays the sound bundle's SoundId at the stored volume and mute, on an object
// of its own kept across screens that goes once the sound is over, so hiding the window (or
// leaving the screen) does not cut it. Main thread only.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace velmora {

class WindowSound : public engine::Component {
 public:
  int SoundId = 7;
  int timesPlayed = 0;  // for the automation driver and the tests

  void OnEnable() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
