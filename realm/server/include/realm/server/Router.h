#pragma once
// Routes requests and WebSocket upgrades to the modules' handlers.
//
// Threading: every handler and socket callback runs on the realm's one event thread, one at a
// time, so modules need no locks. A handler must not block; it answers from the database and
// returns.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "realm/server/Request.h"
#include "realm/server/Response.h"
#include "realm/server/SocketHub.h"

namespace realm {

using Handler = std::function<Response(const Request&)>;

struct SocketHandler {
  // The session is open; the upgrade request carries the query and headers the client sent.
  std::function<void(SessionId, const Request& upgradeRequest)> onOpen;
  std::function<void(SessionId, const std::string& text)> onText;
  // Called once per opened session, however it ended (close, error, oversize, shutdown).
  std::function<void(SessionId)> onClose;
};

class Router {
 public:
  // The maintainers' addresses. No game operation lives under it: the game's own "/admin/feedback"
  // is a player's operation and needs only the session token.
  static constexpr std::string_view kAdminPrefix = "/realm-admin/";

  // Exact path match. Adding the same method and path twice replaces the handler. Throws
  // std::logic_error for a path under "/admin/" that is no game operation (see kAdminPrefix).
  void Add(std::string method, std::string path, Handler handler);
  void AddSocket(std::string path, SocketHandler handler);

  // Paths under kAdminPrefix answer 401 unless the header "X-Admin-Key" equals this key.
  // With no key set, every admin path answers 401.
  void SetAdminKey(std::string key);

  // Unknown path 404, wrong method 405, failed admin check 401, a handler that throws 500;
  // all as JSON errors. Never throws.
  Response Dispatch(const Request& request) const;

  // The socket handler for an upgrade to that path, or null (the server answers 404).
  const SocketHandler* FindSocket(std::string_view path) const;

 private:
  bool AdminAllowed(const Request& request) const;

  std::map<std::string, std::map<std::string, Handler>, std::less<>> routes_;  // path -> method
  std::map<std::string, SocketHandler, std::less<>> sockets_;
  std::string adminKey_;
};

}  // namespace realm
