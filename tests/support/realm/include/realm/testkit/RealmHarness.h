#pragma once
// The game server on an in-process realm (InProcessRealm): a temp data folder with its SQLite file,
// the real HTTP/WebSocket server on an ephemeral loopback port running its event loop on a thread,
// and blocking HTTP and WebSocket clients whose reads give up after a few seconds.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "realm/server/Clock.h"
#include "realm/server/IdTokens.h"

namespace realm::game {
class GameModule;
}

namespace realm::game::test {

struct Reply {
  int status = 0;
  std::string body;
};

class RealmHarness {
 public:
  // `prepare` may write into the realm's data folder before the game module starts (for example
  // its own content in "game/").
  using Prepare = std::function<void(const std::filesystem::path& dataDir)>;
  explicit RealmHarness(const Prepare& prepare = nullptr);
  ~RealmHarness();

  std::uint16_t port() const;
  Clock& clock();
  const IdTokens& idTokens() const;
  static constexpr const char* kAdminKey = "test-admin-key";

  // Runs fn on the realm's event thread with its game module and waits for it.
  void OnLoop(const std::function<void(GameModule&)>& fn);

  // Runs one SQL statement with one bound text on the realm's event thread (test setup only).
  void Sql(const std::string& statement, const std::string& text);

  Reply Get(const std::string& target);
  Reply GetAdmin(const std::string& target);
  Reply Post(const std::string& target, const std::string& body, const std::string& adminKey = "");

  // Exchanges a fresh ID token of uid for a session token; fails the test when refused.
  std::string SignIn(const std::string& uid);
  // "?token=...&accountId=..." for an operation's address.
  static std::string Auth(const std::string& token, const std::string& accountId);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A socket session on the harness's realm.
class WsClient {
 public:
  explicit WsClient(std::uint16_t port, const std::string& path = "/test");
  ~WsClient();

  void Send(const std::string& text);
  // The next text frame, or nothing when the server closed the session or none came in time.
  std::optional<std::string> Read();
  // The close code once the server has closed the session.
  std::optional<int> closeCode() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace realm::game::test
