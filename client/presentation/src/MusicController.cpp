/*
 * Picks the background music for the active scene and applies the player's volume and mute
 * settings. Start reads the stored settings, then runs SetMusic and SetVolume; after that, each
 * load of a differently named scene runs SetMusic again through the sceneLoaded signal. SetMusic
 * maps the scene name to a clip number, and LoadSoundClip puts that clip on the shared
 * audioSource. A scene name it does not list leaves the current music playing.
 */
#include "client/presentation/MusicController.h"

#include <cmath>
#include <random>

#include "client/presentation/AssetsStorage.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"

namespace velmora {

using engine::PlayerPrefs;

void MusicController::Awake() {
  engine::SceneManager::sceneLoaded().Connect(*this, [this](const engine::Scene& loaded) {
    // Loads that come before Start are ignored, because Start picks the music itself. Loading the
    // same scene again keeps its track instead of drawing a new one.
    if (started_ && loaded.name() != SceneName) SetMusic();
  });
}

void MusicController::Start() {
  started_ = true;
  engine::log::Info("START MUSIC");
  systemVolume = PlayerPrefs::GetFloat("MusicVolume", systemVolume);
  systemMute = PlayerPrefs::GetInt("SoundMute", 0);
  // SetMusic has to come first: it fetches audioSource when that is unset, and SetVolume does
  // nothing without a source.
  SetMusic();
  SetVolume();
}

void MusicController::SetMusic() {
  SceneName = engine::SceneManager::GetActiveScene().name();
  if (audioSource.get() == nullptr) {
    engine::log::Info("Music: SET NEW AUDIO SORCE");
    audioSource = GetComponent<engine::audio::AudioSource>();
  }
  if (SceneName == "Auth") {
    LoadSoundClip(0);
  } else if (SceneName == "Castle") {
    LoadSoundClip(1);
  } else if (SceneName == "World") {
    LoadSoundClip(GetTandom(7, 15));
  } else if (SceneName == "Battle") {
    LoadSoundClip(GetTandom(2, 6));
  } else {
    engine::log::Info("Chancge Music on Main");
  }
}

void MusicController::LoadSoundClip(int id) {
  auto* source = audioSource.get();
  if (source == nullptr) return;
  // A clip already named after this id plays on without a restart.
  if (source->clip && source->clip->name() == std::to_string(id)) return;
  engine::log::Info("SET NEW Music");
  source->clip = AssetsStorage::GetMusic(id);
  source->loop = true;
  source->Play();
}

void MusicController::SetVolume() {
  auto* source = audioSource.get();
  if (source == nullptr) return;
  source->mute = systemMute == 1;
  if (std::abs(source->volume - systemVolume) > 0.001f) source->volume = systemVolume;
}

int MusicController::GetTandom(int start, int finish) {
  // The upper bound is exclusive, so GetTandom(7, 15) gives 7 to 14 and GetTandom(2, 6) gives 2 to
  // 5. An empty range returns start, since the distribution needs its lower bound not to exceed
  // its upper one.
  if (finish <= start) return start;
  static std::mt19937 random{std::random_device{}()};
  return std::uniform_int_distribution<int>(start, finish - 1)(random);
}

void MusicController::Reflect(engine::TypeBuilder& t) {
  t.Field("audioSource", &MusicController::audioSource)
      .Field("SceneName", &MusicController::SceneName)
      .Field("systemVolume", &MusicController::systemVolume)
      .Field("systemMute", &MusicController::systemMute);
  t.Method("SetMusic", &MusicController::SetMusic)
      .Method("LoadSoundClip", &MusicController::LoadSoundClip)
      .Method("SetVolume", &MusicController::SetVolume);
}

}  // namespace velmora
