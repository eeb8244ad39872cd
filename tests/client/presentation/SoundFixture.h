#pragma once
// The set-up the sound suites share: the presentation components registered, the built sound
// bundle loaded (and unloaded after each test), the long-lived holder the game keeps its players
// on, and what a source is heard playing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameFixture.h"
#include "client/presentation/AssetsStorage.h"
#include "client/presentation/MusicController.h"
#include "client/presentation/PresentationComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace velmora_test {

class SoundBundleTest : public GameTest {
 protected:
  void RegisterComponents() override { velmora::RegisterPresentationComponents(); }
  void SetUp() override {
    GameTest::SetUp();
    std::string error;
    velmora::AssetsStorage::sound = engine::assets::AssetBundle::LoadFromFile(
        std::filesystem::path(VELMORA_BINARY_DIR) / "generated/store/Sound/sound", &error);
    ASSERT_TRUE(velmora::AssetsStorage::sound) << error;
  }
  void TearDown() override {
    velmora::AssetsStorage::UnloadAll();
    GameTest::TearDown();
  }
  // The long-lived holder with what the game puts on it.
  engine::GameObject& Holder() {
    auto& holder = engine::GameObject::Create("ResourceManger");
    holder.SetTag("ResourceManger");
    engine::Object::DontDestroyOnLoad(holder);
    return holder;
  }
  // The music player on the long-lived holder, started on the current screen.
  velmora::MusicController& Music() {
    auto& holder = Holder();
    auto& source = holder.AddComponent<engine::audio::AudioSource>();
    auto& music = holder.AddComponent<velmora::MusicController>();
    music.audioSource = &source;
    engine().Step(1);
    return music;
  }
  // The clip a source is playing, "" when it plays nothing.
  static std::string Heard(const engine::audio::AudioSource* source) {
    if (source == nullptr || !source->isPlaying() || source->clip == nullptr) return "";
    return source->clip->name();
  }
};

}  // namespace velmora_test
