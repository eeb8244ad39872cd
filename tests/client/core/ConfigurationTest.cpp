/*
 * Checks how stored settings become Configuration's values, how a certificate is compared with the
 * configured pin, and which volumes a start leaves behind. Configuration keeps its values in
 * static members, so a change would carry over into later tests; the two tests that change them
 * end with Reset(). The volume test works through PlayerPrefs instead and adds the component anew
 * for each case.
 */
#include "client/core/Configuration.h"

#include "SessionFixture.h"
#include "TestIdentity.h"
#include "engine/net/CertificateCheck.h"

#include <cctype>
#include <optional>
#include <vector>

namespace velmora_test {
namespace {

using velmora::Configuration;

class ConfigurationTest : public SessionFixture {};

TEST_F(ConfigurationTest, SetAddressesReplaceTheLocalDefaultsAndNothingIsWrittenBack) {
  // Clearing first leaves just the two keys set below, so the other values have to come from the
  // defaults.
  engine::Settings::Clear();
  engine::Settings::Set("serverURL", "https://realm.example:8001/");
  engine::Settings::Set("storePage", "https://store.example/velmora");
  Configuration::Load();
  EXPECT_EQ(Configuration::serverURL, "https://realm.example:8001");
  EXPECT_EQ(Configuration::storePage, "https://store.example/velmora");
  EXPECT_EQ(Configuration::serverWS, "ws://127.0.0.1:8001/test") << "a default for what is unset";
  EXPECT_EQ(Configuration::cloudURL, "http://127.0.0.1:8002");
  // The configuration values are the one store: reading them leaves them as they were.
  EXPECT_FALSE(engine::Settings::Get("cloudURL"));
  EXPECT_FALSE(engine::Settings::Get("serverWS"));
  EXPECT_EQ(engine::Settings::Get("serverURL"), "https://realm.example:8001/");

  // Reset() returns to the defaults even though serverURL is still set, so it does not read the
  // settings again.
  Configuration::Reset();
  EXPECT_EQ(Configuration::serverURL, "http://127.0.0.1:8001");
  EXPECT_EQ(Configuration::countBattleForADS, 5);
}

TEST_F(ConfigurationTest, TheCertificatePinMatchesItsKeyInEitherLetterCaseAndNothingElse) {
  const velmora_test::TestIdentity identity = velmora_test::MakeSelfSignedIdentity();
  const std::vector<std::uint8_t>& der = identity.certificateDer;
  const std::optional<std::string> key = identity.publicKeyHex;
  std::string lower = *key;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string other = *key;
  // The last digit becomes B if it was A and A otherwise, which gives a pin of the right length
  // with one wrong digit.
  other.back() = other.back() == 'A' ? 'B' : 'A';
  struct Case {
    std::string pin;
    bool accepted;
  };
  // substr(2) drops two hex digits, the first byte of the key. A pin that matches only the rest of
  // the key must be refused.
  for (const Case& c :
       {Case{*key, true}, Case{lower, true}, Case{other, false}, Case{key->substr(2), false}}) {
    Configuration::certificatePin = c.pin;
    const auto check = Configuration::CertificatePinCheck();
    ASSERT_TRUE(check);
    EXPECT_EQ(check(der), c.accepted) << c.pin;
    // Three bytes are no certificate. The check has to answer false for them even when the pin
    // itself is right.
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    EXPECT_FALSE(check(junk));
  }
  Configuration::certificatePin.clear();
  // With an empty pin the returned function is itself empty, so a caller must test it before
  // calling it.
  EXPECT_FALSE(Configuration::CertificatePinCheck()) << "no pin: no check of its own";
  Configuration::Reset();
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
    // The keys are deleted in each round, or the 0.5 written in the first case would still be
    // there in the next.
    engine::PlayerPrefs::DeleteKey("SoundVolume");
    engine::PlayerPrefs::DeleteKey("MusicVolume");
    if (c.volumesStored) {
      engine::PlayerPrefs::SetFloat("SoundVolume", 0.8f);
      engine::PlayerPrefs::SetFloat("MusicVolume", 0.8f);
    }
    // No step runs between adding the component and reading the volumes, so they must be settled
    // while it is being added.
    engine::GameObject::Create("Configuration").AddComponent<Configuration>();
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("SoundVolume"), c.volume);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("MusicVolume"), c.volume);
  }
}

}  // namespace
}  // namespace velmora_test
