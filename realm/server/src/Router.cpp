/*
 * Maps a path and method to a handler, and socket paths to socket handlers in a separate table.
 * Dispatch checks the admin key first, then the path, then the method, and turns handler
 * exceptions into a 500 reply. Adding the same path and method again replaces the earlier handler.
 */
#include "realm/server/Router.h"

#include <openssl/crypto.h>

#include <exception>
#include <stdexcept>

#include "base/Log.h"
#include "protocol/Operations.h"

namespace realm {

namespace {

// "/admin/" once was the maintainers' prefix; the only address left there is a player's
// operation (SendFeedback). A maintainer's route added there would be open to every player.
void CheckNotUnguardedAdmin(std::string_view path) {
  if (!path.starts_with("/admin/")) return;
  for (const auto& op : velmora::protocol::Operations())
    if (op.path == path) return;
  throw std::logic_error("The route " + std::string(path) +
                         " would be open to everyone: maintainers' routes live under " +
                         std::string(Router::kAdminPrefix) + ", behind the admin key.");
}

}  // namespace

void Router::Add(std::string method, std::string path, Handler handler) {
  CheckNotUnguardedAdmin(path);
  routes_[std::move(path)][std::move(method)] = std::move(handler);
}

void Router::AddSocket(std::string path, SocketHandler handler) {
  sockets_[std::move(path)] = std::move(handler);
}

void Router::SetAdminKey(std::string key) {
  // The log must receive the key before the move below empties the parameter.
  base::log::RegisterSecret(key);
  adminKey_ = std::move(key);
}

// An empty configured key refuses every request instead of matching an empty header. The sizes are
// compared first because CRYPTO_memcmp reads the same number of bytes from both sides; its running
// time does not depend on where they differ.
bool Router::AdminAllowed(const Request& request) const {
  const std::string* given = request.Header("X-Admin-Key");
  if (adminKey_.empty() || given == nullptr || given->size() != adminKey_.size()) return false;
  return CRYPTO_memcmp(given->data(), adminKey_.data(), adminKey_.size()) == 0;
}

Response Router::Dispatch(const Request& request) const {
  // Checked before the lookup, so without the key an unknown address under the prefix answers 401
  // just as an existing one does, not 404.
  if (request.path.starts_with(kAdminPrefix) && !AdminAllowed(request)) {
    return Response::Error(401, "admin_key_required",
                           "This address needs the header X-Admin-Key with the realm's admin key.");
  }
  auto path = routes_.find(request.path);
  if (path == routes_.end()) {
    return Response::Error(404, "not_found", "No such address: " + request.path);
  }
  auto method = path->second.find(request.method);
  if (method == path->second.end()) {
    Response r = Response::Error(405, "method_not_allowed",
                                 request.method + " is not served at " + request.path);
    std::string allow;
    // The separator goes before each method but the first, giving for example "GET, POST".
    for (const auto& [m, h] : path->second) allow += (allow.empty() ? "" : ", ") + m;
    r.headers.emplace_back("Allow", allow);
    return r;
  }
  try {
    return method->second(request);
  } catch (const std::exception& e) {
    // The exception's text goes to the log only; the client gets the general 500 below.
    base::log::Error("{} {} failed: {}", request.method, request.path, e.what());
  } catch (...) {
    base::log::Error("{} {} failed with an unknown exception", request.method, request.path);
  }
  return Response::Error(500, "internal", "The realm could not answer this request.");
}

// Returns null for an unknown path; otherwise the pointer refers to the table's own entry.
const SocketHandler* Router::FindSocket(std::string_view path) const {
  auto it = sockets_.find(path);
  return it == sockets_.end() ? nullptr : &it->second;
}

}  // namespace realm
