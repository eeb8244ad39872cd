#pragma once
// MusicController: the music player on the long-lived holder object. It follows the screen, told
// of each load by the scene manager: the sign-in screen plays track 0, the castle track 1, the
// world a random track of 7..14, a battle a random track of 2..5; any other screen keeps what is
// playing. A track already playing is kept (the clip's name is the track number). Volume and mute
// come from the stored "MusicVolume" and "SoundMute" when it starts; the settings screen changes
// its source directly afterwards. Main thread only.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace velmora {

class MusicController : public engine::Component {
 public:
  engine::Ref<engine::audio::AudioSource> audioSource;
  std::string SceneName;
  float systemVolume = 0.5f;
  int systemMute = 0;

  void SetMusic();
  void LoadSoundClip(int id);
  void SetVolume();
  // A random whole number from start to finish - 1, each equally likely.
  static int GetTandom(int start, int finish);

  void Awake() override;
  void Start() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  bool started_ = false;  // the stored volume is read at the start, before any track is chosen
};

}  // namespace velmora
