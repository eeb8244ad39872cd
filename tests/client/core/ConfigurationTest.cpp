#include "client/core/Configuration.h"

#include "SessionFixture.h"

namespace velmora_test {
namespace {

using velmora::Configuration;

class ConfigurationTest : public SessionFixture {};

TEST_F(ConfigurationTest, SetAddressesReplaceTheLocalDefaultsAndTheServicesSeeTheSame) {
  engine::Settings::Set("serverURL", "https://realm.example:8001/");
  engine::Settings::Set("storePage", "https://store.example/velmora");
  Configuration::Load();
  EXPECT_EQ(Configuration::serverURL, "https://realm.example:8001");
  EXPECT_EQ(Configuration::storePage, "https://store.example/velmora");
  EXPECT_EQ(Configuration::serverWS, "ws://127.0.0.1:8001/test") << "a default for what is unset";
  EXPECT_EQ(engine::Settings::Get("cloudURL"), Configuration::cloudURL);
}

TEST_F(ConfigurationTest, TheFirstStartOnTheDeviceSetsBothVolumesToOneHalf) {
  Start();
  struct Case {
    const char* isFirstSign;
    bool volumesStored;  // 0.8 each, set by the player on an earlier start
    float volume;
  };
  // A later start before the first rename keeps what the player set.
  for (const Case& c : {Case{"", false, 0.5f}, Case{"", true, 0.8f}, Case{"false", true, 0.8f}}) {
    SCOPED_TRACE(std::string(c.isFirstSign) + (c.volumesStored ? " stored" : " none"));
    engine::PlayerPrefs::SetString("isFirstSign", c.isFirstSign);
    engine::PlayerPrefs::DeleteKey("SoundVolume");
    engine::PlayerPrefs::DeleteKey("MusicVolume");
    if (c.volumesStored) {
      engine::PlayerPrefs::SetFloat("SoundVolume", 0.8f);
      engine::PlayerPrefs::SetFloat("MusicVolume", 0.8f);
    }
    engine::GameObject::Create("Configuration").AddComponent<Configuration>();
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("SoundVolume"), c.volume);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("MusicVolume"), c.volume);
  }
}

}  // namespace
}  // namespace velmora_test
