/*
 * Plays numbered one-shot sounds with the player's stored volume and mute settings. EventSource
 * supplies the source, creating it on first use and keeping it in the caller's reference;
 * PlayEventSound then loads and starts the clip.
 */
#include "client/presentation/SoundPlayer.h"

#include <string>

#include "client/presentation/AssetsStorage.h"
#include "engine/storage/PlayerPrefs.h"

namespace velmora {

using engine::audio::AudioSource;

AudioSource& EventSource(engine::GameObject& owner, engine::Ref<AudioSource>& held) {
  if (AudioSource* source = held.get()) return *source;
  auto& source = owner.AddComponent<AudioSource>();
  source.playOnAwake = false;
  source.group = engine::audio::AudioGroup::Sounds;
  held = &source;
  return source;
}

bool PlayEventSound(AudioSource& source, int soundId) {
  auto clip = AssetsStorage::GetSound(std::to_string(soundId));
  // An unknown sound leaves the source untouched, and the caller learns that nothing played.
  if (!clip) return false;
  source.volume = engine::PlayerPrefs::GetFloat("SoundVolume", 0.5f);
  source.mute = engine::PlayerPrefs::GetInt("SoundMute", 0) == 1;
  source.clip = std::move(clip);
  source.Play();
  return true;
}

}  // namespace velmora
