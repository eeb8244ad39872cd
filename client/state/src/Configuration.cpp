#include "client/state/Configuration.h"

#include <utility>

#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Settings.h"
#include "protocol/LocalRealm.h"

namespace velmora {

std::string Configuration::serverURL;
std::string Configuration::serverWS;
std::string Configuration::pass;
std::int32_t Configuration::countBattleForADS;
std::string Configuration::cloudURL;
std::string Configuration::certificatePin;
std::string Configuration::storePage;
std::string Configuration::privacyPage;
std::string Configuration::chatGroupLink;

namespace {

// Sets the defaults before any other code of the process runs.
[[maybe_unused]] const bool kDefaultsSet = (Configuration::Reset(), true);

}  // namespace

void Configuration::Reset() {
  serverURL = protocol::kLocalServerURL;
  serverWS = protocol::kLocalServerWS;
  pass.clear();
  countBattleForADS = 5;
  cloudURL = protocol::kLocalCloudURL;
  certificatePin.clear();
  storePage = "https://velmora.invalid/store";
  privacyPage = "https://velmora.invalid/privacy";
  chatGroupLink = "https://velmora.invalid/chat";
}

void Configuration::Load() {
  std::pair<const char*, std::string*> addresses[] = {
      {"serverURL", &serverURL},           {"serverWS", &serverWS},   {"cloudURL", &cloudURL},
      {"certificatePin", &certificatePin}, {"storePage", &storePage}, {"privacyPage", &privacyPage},
      {"chatGroupLink", &chatGroupLink},
  };
  for (auto& [key, value] : addresses)
    if (auto set = engine::Settings::Get(key)) *value = *set;
  while (!serverURL.empty() && serverURL.back() == '/') serverURL.pop_back();
}

engine::net::CertificateCheck Configuration::CertificatePinCheck() {
  if (certificatePin.empty()) return {};
  return [pin = certificatePin](std::span<const std::uint8_t> der) {
    return engine::net::PublicKeyMatches(der, pin);
  };
}

void Configuration::Awake() {
  if (engine::PlayerPrefs::GetString("isFirstSign") != "") return;
  // The first start on the device: volumes the player has already set (before naming the hero,
  // say) are kept, so they are not reset on every start until the first rename.
  for (const char* key : {"SoundVolume", "MusicVolume"})
    if (!engine::PlayerPrefs::HasKey(key)) engine::PlayerPrefs::SetFloat(key, 0.5f);
}

}  // namespace velmora
