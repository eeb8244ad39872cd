#pragma once
// Process-wide settings: server addresses, the password of encrypted payloads, battles between
// adverts, skills per round and the version text. Two are replaced by remote values at start.
//
// The addresses are configuration values (engine::Settings, from config files and --set) under
// the member names below; Load() takes them, keeping the local-realm default for any not set.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace velmora {

class Configuration : public engine::Component {
 public:
  // The game server's HTTP base address and its WebSocket address ("/test" on the same host).
  static std::string serverURL;
  static std::string serverWS;
  // Base64 text of the password of encrypted payloads; replaced by the remote value "pass".
  static std::string pass;
  // Battles between two adverts; replaced by the remote value "AdsCount".
  static std::int32_t countBattleForADS;
  static constexpr std::int32_t countSkillsForUse = 2;
  static constexpr const char* clientVersion = "1.0.8";

  // The cloud services' base address.
  static std::string cloudURL;
  // Expected public key (upper-case hex) of the game server's TLS certificate.
  static std::string certificatePin;
  // The game's page in the application store, the privacy-policy page, the players' chat group.
  static std::string storePage;
  static std::string privacyPage;
  static std::string chatGroupLink;

  // Takes every address set in the configuration values, and writes the resulting addresses
  // back, so the service clients see the same ones. Main thread, before the first scene.
  static void Load();

  // First start on the device ("isFirstSign" is ""): both volumes at one half.
  void Awake() override;
};

}  // namespace velmora
