#pragma once
// The built velmora-realm executable, spawned by a test. Its listening line is read from its
// standard output (with a time limit); it is killed, if still running, when the object ends.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace realm::testkit {

std::filesystem::path RealmExecutable();

class RealmProcess {
 public:
  // Starts velmora-realm --data-dir DIR --port 0 --cloud-port 0 plus extra arguments and waits
  // for the listening line. A --port or --cloud-port in extra replaces the free port. Throws
  // std::runtime_error when it does not come.
  RealmProcess(const std::filesystem::path& dataDir, const std::vector<std::string>& extra = {});
  ~RealmProcess();

  const std::string& listeningLine() const { return line_; }
  std::uint16_t gamePort() const { return gamePort_; }
  std::uint16_t cloudPort() const { return cloudPort_; }
  std::string Field(const std::string& key) const;  // a text field of the listening line

  // Sends the signal and waits for the exit; returns the wait status.
  int Stop(int signal);

  // Signs the account in as the game does: an ID token of the realm's cloud (its keys are in the
  // data folder) exchanged for a session token, in the language named (none when empty). Empty
  // when the exchange is refused.
  std::string SessionToken(const std::string& accountId, const std::string& email,
                           const std::string& language = "") const;
  // "?token=…&accountId=…" of such a session, for an operation's address.
  std::string Auth(const std::string& accountId, const std::string& email) const;

 private:
  std::filesystem::path dataDir_;
  pid_t pid_ = -1;
  std::string line_;
  std::uint16_t gamePort_ = 0;
  std::uint16_t cloudPort_ = 0;
};

// Runs velmora-realm with the arguments; returns exit status and standard output.
std::pair<int, std::string> RunRealmCommand(const std::vector<std::string>& args);

}  // namespace realm::testkit
