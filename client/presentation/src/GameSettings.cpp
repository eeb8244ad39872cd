/*
 * Runs the settings screen: Start fills the controls from PlayerPrefs, and the handlers store the
 * player's changes and apply them at once to the audio sources in the game. The handlers for sound
 * ignore calls until started_ is set, so filling the screen cannot overwrite stored values. The
 * screen also sends feedback and shows ads; a rewarded video under key 0 comes back through the
 * payout set in Start and ends in Rewarded, which asks the game server for the reward.
 */
#include "client/presentation/GameSettings.h"

#include <memory>
#include <string>

#include "client/core/AdvertisingService.h"
#include "client/net/APIManager.h"
#include "client/presentation/MusicController.h"
#include "client/state/Configuration.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"

namespace velmora {

using engine::PlayerPrefs;
using engine::audio::AudioSource;

engine::Ref<GameSettings> GameSettings::instance;

void GameSettings::Start() {
  if (instance.get() == nullptr) instance = this;
  // A video watched to the end pays by its key: 0 is this screen's payout while it is open;
  // without it, key 0 goes to the rewarded-video button's like every other key.
  engine::Ref<GameSettings> self(this);
  // The callback holds a Ref instead of a bare this, so a payout that arrives after the screen is
  // gone finds null and does nothing.
  AdvertisingService::SetPayout(0, [self] {
    if (GameSettings* settings = self.get()) settings->Rewarded();
  });
  if (auto* version = Version.get())
    version->text = std::string("Version: ") + Configuration::clientVersion;
  if (auto* s = SliderSound.get()) s->SetValueWithoutNotify(PlayerPrefs::GetFloat("SoundVolume"));
  if (auto* s = SliderMusic.get()) s->SetValueWithoutNotify(PlayerPrefs::GetFloat("MusicVolume"));
  // With nothing stored the sound counts as on. Off and On always show opposite states.
  const bool muted = PlayerPrefs::GetInt("SoundMute", 0) == 1;
  if (auto* off = Off.get()) off->SetIsOnWithoutNotify(muted);
  if (auto* on = On.get()) on->SetIsOnWithoutNotify(!muted);
  // Must stay last: from here on the handlers treat a change as the player's own.
  started_ = true;
}

void GameSettings::OnDestroy() {
  AdvertisingService::SetPayout(0, {});
  // Only the screen that registered itself clears the reference; another one closing leaves it
  // alone.
  if (instance.get() == this) instance = nullptr;
}

AudioSource* GameSettings::MusicSource() {
  // The source is looked up once and kept, then looked up again if it has gone. The controller's
  // own audioSource is preferred to a component on its object, and the result may be null, so
  // callers test it.
  if (musicSource.get() == nullptr) {
    if (auto* music = engine::GameObject::FindObjectOfType<MusicController>())
      musicSource =
          music->audioSource.get() ? music->audioSource.get() : music->GetComponent<AudioSource>();
  }
  return musicSource.get();
}

void GameSettings::TurnSound() {
  // The toggles report while the screen fills them in; only the player's choice is stored.
  if (!started_) return;
  // Only the On toggle decides; if it is missing, the sound is taken as muted.
  const auto* on = On.get();
  const bool muted = !(on != nullptr && on->isOn);
  PlayerPrefs::SetInt("SoundMute", muted ? 1 : 0);
  // Unlike SetVolume, this makes no exception for the music, so the switch silences both.
  for (AudioSource* source : engine::GameObject::FindObjectsOfType<AudioSource>(true))
    source->mute = muted;
}

void GameSettings::SetVolume() {
  if (!started_) return;
  const auto* slider = SliderSound.get();
  if (slider == nullptr) return;
  PlayerPrefs::SetFloat("SoundVolume", slider->value);
  for (AudioSource* source : engine::GameObject::FindObjectsOfType<AudioSource>(true)) {
    // The long-lived holder carries the music, which has its own slider.
    if (source->gameObject().transform().root().gameObject().CompareTag("ResourceManger")) continue;
    source->volume = slider->value;
  }
}

void GameSettings::SetVolumeMusci() {
  if (!started_) return;
  const auto* slider = SliderMusic.get();
  if (slider == nullptr) return;
  PlayerPrefs::SetFloat("MusicVolume", slider->value);
  if (AudioSource* music = MusicSource()) music->volume = slider->value;
  // The controller keeps its own copy of the volume, which has to follow the slider as well as the
  // source does.
  if (auto* controller = engine::GameObject::FindObjectOfType<MusicController>())
    controller->systemVolume = slider->value;
}

void GameSettings::SendFeedback() {
  auto* field = Message.get();
  if (field == nullptr || field->text.empty()) return;
  auto* api = APIManager::Find();
  // Without a connection the text stays in the field, so the player does not lose what was typed.
  if (api == nullptr) {
    engine::log::Error("Feedback was not sent: there is no connection to the game server.");
    return;
  }
  StartCoroutine(api->SendFeedback(field->text));
  field->SetText("");
}

void GameSettings::ShowAd() {
  AdvertisingService::ShowInterstitial();
}

void GameSettings::ShowRewardedAd() {
  AdvertisingService::ShowRewardedVideo(0);
}

void GameSettings::Rewarded() {
  // Happens before the server is involved, so the count is reset even if the reward cannot be sent
  // or is refused.
  PlayerPrefs::SetInt("BattleCount", 0);
  auto* api = APIManager::Find();
  if (api == nullptr) {
    engine::log::Error("Failed");
    return;
  }
  auto reward = std::make_shared<Reward>();
  reward->rewardsType = RewardsType::CRYSTALS;
  reward->amount = 25;
  StartCoroutine(api->SendReward([this](bool success) { RewardVideoResponseHandler(success); },
                                 List<Ptr<Reward>>{std::vector<Ptr<Reward>>{reward}}));
}

void GameSettings::RewardVideoResponseHandler(bool success) {
  if (!success) {
    engine::log::Error("Failed");
    return;
  }
  engine::log::Error("pass");
  myreward = nullptr;
}

void GameSettings::Reflect(engine::TypeBuilder& t) {
  t.Field("On", &GameSettings::On)
      .Field("Off", &GameSettings::Off)
      .Field("SliderSound", &GameSettings::SliderSound)
      .Field("SliderMusic", &GameSettings::SliderMusic)
      .Field("Version", &GameSettings::Version)
      .Field("Message", &GameSettings::Message)
      .Field("musicSource", &GameSettings::musicSource)
      .Field("myreward", &GameSettings::myreward);
  // The names are plain strings, so renaming a C++ method does not change the name registered
  // here.
  t.Method("TurnSound", &GameSettings::TurnSound)
      .Method("SetVolume", &GameSettings::SetVolume)
      .Method("SetVolumeMusci", &GameSettings::SetVolumeMusci)
      .Method("SendFeedback", &GameSettings::SendFeedback)
      .Method("ShowAd", &GameSettings::ShowAd)
      .Method("ShowRewardedAd", &GameSettings::ShowRewardedAd)
      .Method("Rewarded", &GameSettings::Rewarded)
      .Method("RewardVideoResponseHandler", &GameSettings::RewardVideoResponseHandler);
}

}  // namespace velmora
