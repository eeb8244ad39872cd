#include "client/presentation/ButtonClickSound.h"

#include <cmath>
#include <memory>
#include <string>

#include "client/presentation/AssetsStorage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"

namespace velmora {

using engine::PlayerPrefs;
using engine::audio::AudioSource;

void ButtonClickSound::Start() {
  started_ = true;
  SetSound();
}

void ButtonClickSound::OnEnable() {
  if (started_ && source_.get() == nullptr) SetSound();
}

void ButtonClickSound::SetSound() {
  systemVolume = PlayerPrefs::GetFloat("SoundVolume", systemVolume);
  systemMute = PlayerPrefs::GetInt("SoundMute", 0);
  // A closing button keeps no source of its own: its click plays on an object that outlives the
  // window. It still needs the click handler, or it would never sound.
  if (!isClosedButton) {
    AudioSource* source = source_.get();
    if (source == nullptr) source = &gameObject().AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = AssetsStorage::GetSound(std::to_string(SoundId));
    source_ = source;
  }
  AddSondOnClick();
  SetVolume();
}

void ButtonClickSound::AddSondOnClick() {
  if (listening_) return;
  auto* button = GetComponent<engine::ui::Button>();
  if (button == nullptr) return;
  button->onClick.AddListener(*this, [this](const engine::Arg&) { PlaySound(); });
  listening_ = true;
}

void ButtonClickSound::Apply(AudioSource& source) const {
  source.mute = systemMute == 1;
  if (std::abs(source.volume - systemVolume) > 0.001f) source.volume = systemVolume;
}

void ButtonClickSound::SetVolume() {
  if (AudioSource* source = source_.get()) Apply(*source);
}

void ButtonClickSound::PlaySound() {
  if (isClosedButton) return PlayOnDestroy();
  if (AudioSource* source = source_.get()) source->Play();
}

void ButtonClickSound::PlayOnDestroy() {
  engine::log::Info("Play on Destr");
  engine::GameObject& holder = engine::GameObject::Create("CloseSound");
  // Kept across loads too: the click may be the one that leaves the screen.
  engine::Object::DontDestroyOnLoad(holder);
  auto& source = holder.AddComponent<AudioSource>();
  source.clip = AssetsStorage::GetSound(std::to_string(SoundId));
  // A new source reads the stored settings: a switch pressed since this button was set up counts.
  systemVolume = PlayerPrefs::GetFloat("SoundVolume", systemVolume);
  systemMute = PlayerPrefs::GetInt("SoundMute", 0);
  Apply(source);
  source.Play();
  WaitForSound(source, holder);
}

void ButtonClickSound::WaitForSound(AudioSource& source, engine::GameObject& object) {
  engine::Object::Destroy(object, 2.f);
  // The pump belongs to the source, so it ends with the object it watches.
  auto stopped = std::make_shared<bool>(false);
  engine::Ref<AudioSource> watched(source);
  engine::Ref<engine::GameObject> held(object);
  source.AddPump([watched, held, stopped] {
    AudioSource* s = watched.get();
    engine::GameObject* o = held.get();
    if (s == nullptr || o == nullptr || *stopped || s->isPlaying()) return;
    *stopped = true;
    engine::Object::Destroy(*o, 1.f);
  });
}

void ButtonClickSound::Reflect(engine::TypeBuilder& t) {
  t.Field("SoundId", &ButtonClickSound::SoundId)
      .Field("isClosedButton", &ButtonClickSound::isClosedButton)
      .Field("systemVolume", &ButtonClickSound::systemVolume)
      .Field("systemMute", &ButtonClickSound::systemMute);
  t.Method("PlaySound", &ButtonClickSound::PlaySound)
      .Method("SetSound", &ButtonClickSound::SetSound);
}

}  // namespace velmora
