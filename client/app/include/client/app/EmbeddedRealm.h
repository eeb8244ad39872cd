#pragma once
// The embedded default realm: when no game server is configured, the game starts velmora-realm
// on free loopback ports with its data under the game's data folder (so accounts and heroes
// outlive a run), points every address at it, and stops it when the game ends.
//
// The program is the "realmExecutable" configuration value, else the one built with the game,
// else velmora-realm next to the velmora executable. Its log goes to realm.log in its folder.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace velmora {

class EmbeddedRealm {
 public:
  // True when neither serverURL nor serverWS is configured.
  static bool Needed();
  // Starts the realm and sets those of serverURL, serverWS, cloudURL and certificatePin that are
  // not configured from its listening line (a configured value is kept). Returns null with `error` set when it does not come up.
  static std::unique_ptr<EmbeddedRealm> Start(const std::filesystem::path& dataDir,
                                              std::string& error);
  // Stops the realm (SIGTERM, then SIGKILL when it has not ended after 5 seconds).
  ~EmbeddedRealm();

  pid_t pid() const { return pid_; }

 private:
  explicit EmbeddedRealm(pid_t pid) : pid_(pid) {}
  pid_t pid_;
};

}  // namespace velmora
