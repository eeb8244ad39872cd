#include "client/core/Configuration.h"

#include <utility>

#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Settings.h"

namespace velmora {

std::string Configuration::serverURL = "http://127.0.0.1:8001";
std::string Configuration::serverWS = "ws://127.0.0.1:8001/test";
std::string Configuration::pass;
std::int32_t Configuration::countBattleForADS = 5;
std::string Configuration::cloudURL = "http://127.0.0.1:8002";
std::string Configuration::certificatePin;
std::string Configuration::storePage = "https://velmora.invalid/store";
std::string Configuration::privacyPage = "https://velmora.invalid/privacy";
std::string Configuration::chatGroupLink = "https://velmora.invalid/chat";

void Configuration::Load() {
  std::pair<const char*, std::string*> addresses[] = {
      {"serverURL", &serverURL},           {"serverWS", &serverWS},   {"cloudURL", &cloudURL},
      {"certificatePin", &certificatePin}, {"storePage", &storePage}, {"privacyPage", &privacyPage},
      {"chatGroupLink", &chatGroupLink},
  };
  for (auto& [key, value] : addresses) {
    if (auto set = engine::Settings::Get(key)) *value = *set;
    engine::Settings::Set(key, *value);
  }
  while (!serverURL.empty() && serverURL.back() == '/') serverURL.pop_back();
}

void Configuration::Awake() {
  if (engine::PlayerPrefs::GetString("isFirstSign") != "") return;
  // The first start on the device: volumes the player has already set (before naming the hero,
  // say) are kept, so they are not reset on every start until the first rename.
  for (const char* key : {"SoundVolume", "MusicVolume"})
    if (!engine::PlayerPrefs::HasKey(key)) engine::PlayerPrefs::SetFloat(key, 0.5f);
}

}  // namespace velmora
