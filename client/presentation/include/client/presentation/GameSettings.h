#pragma once
// GameSettings: the settings screen. A sound switch (On/Off toggles of one group that cannot be
// all off: "SoundMute"), the sound and music sliders ("SoundVolume", "MusicVolume"), the client
// version, a feedback line sent with SendFeedback, and the advertisement videos: an interstitial
// (ShowAd) and a rewarded video whose payout (key 0) is Rewarded: 25 crystals. Every change is
// stored at once and applied to the sources that exist; sources made later read the stored
// values. Main thread only.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace velmora {

class GameSettings : public engine::Component {
 public:
  engine::Ref<engine::ui::Toggle> On;
  engine::Ref<engine::ui::Toggle> Off;
  engine::Ref<engine::ui::Slider> SliderSound;
  engine::Ref<engine::ui::Slider> SliderMusic;
  engine::Ref<engine::ui::Text> Version;
  engine::Ref<engine::ui::InputField> Message;
  engine::Ref<engine::audio::AudioSource> musicSource;  // found on first use
  engine::Ref<engine::GameObject> myreward;             // cleared after a payout
  // The first settings screen started (null again once it is gone).
  static engine::Ref<GameSettings> instance;

  void TurnSound();
  void SetVolume();
  void SetVolumeMusci();
  void SendFeedback();
  void ShowAd();
  // Asks for a rewarded video whose payout is this screen's (reward key 0).
  void ShowRewardedAd();
  void Rewarded();
  void RewardVideoResponseHandler(bool success);

  void Start() override;
  void OnDestroy() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::audio::AudioSource* MusicSource();
  bool started_ = false;
};

}  // namespace velmora
