#pragma once
// The game's configuration values that point it at a spawned realm: its game and socket
// addresses, its cloud emulator and the pin of its certificate.
#include <string>
#include <vector>

#include "realm/testkit/RealmProcess.h"

namespace velmora_e2e {

inline std::vector<std::string> RealmAddresses(const realm::testkit::RealmProcess& realm) {
  std::vector<std::string> s;
  for (const char* key : {"serverURL", "serverWS", "cloudURL", "certificatePin"})
    s.push_back(std::string(key) + "=" + realm.Field(key));
  return s;
}

}  // namespace velmora_e2e
