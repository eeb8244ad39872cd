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
    float volume;
  };
  for (const Case& c : {Case{"", 0.5f}, Case{"false", 0.8f}}) {
    SCOPED_TRACE(c.isFirstSign);
    engine::PlayerPrefs::SetString("isFirstSign", c.isFirstSign);
    engine::PlayerPrefs::SetFloat("SoundVolume", 0.8f);
    engine::PlayerPrefs::SetFloat("MusicVolume", 0.8f);
    engine::GameObject::Create("Configuration").AddComponent<Configuration>();
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("SoundVolume"), c.volume);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("MusicVolume"), c.volume);
  }
}

}  // namespace
}  // namespace velmora_test
