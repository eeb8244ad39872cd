#pragma once
// Process-wide settings: server addresses, the password of encrypted payloads, battles between
// adverts, skills per round and the version text. Two are replaced by remote values at start.
//
// The addresses come from one store, the configuration values (engine::Settings: config files and
// --set), under the member names below: Load() reads them once, one way, keeping the local-realm
// default for any not set; nothing is written back. The platform services read the same store.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/net/CertificateCheck.h"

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
  // Expected public key (hex, either letter case) of the game server's TLS certificate.
  static std::string certificatePin;
  // The game's page in the application store, the privacy-policy page, the players' chat group.
  static std::string storePage;
  static std::string privacyPage;
  static std::string chatGroupLink;

  // Takes every address set in the configuration values. Main thread, before the first scene.
  static void Load();
  // Every value back to its built-in default (tests).
  static void Reset();

  // The one certificate check of the game server, for the token exchange, the socket and the
  // HTTPS operations: it accepts exactly the certificate whose public key, as hex, equals
  // certificatePin without regard to letter case. Empty when no pin is configured; the caller
  // decides what an unpinned connection means for it.
  static engine::net::CertificateCheck CertificatePinCheck();

  // First start on the device ("isFirstSign" is ""): both volumes at one half.
  void Awake() override;
};

}  // namespace velmora
