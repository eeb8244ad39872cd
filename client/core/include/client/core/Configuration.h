#pragma once
// Process-wide settings: server addresses, the password of encrypted payloads, battles between
// adverts, skills per round and the version text. Two are replaced by remote values at start.

#include <cstdint>
#include <string>

namespace velmora {

class Configuration {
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
};

}  // namespace velmora
