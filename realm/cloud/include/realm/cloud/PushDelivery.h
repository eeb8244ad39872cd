#pragma once
// Delivery of push messages to registered devices. A maintainer sends a message with
// POST /realm-admin/push {"from", "data", "uid"?}: it is kept for every device registered for that
// account (every device without "uid"). A device listens on the socket "/v1/push/socket": its
// first text is {"token": "<registration token>", "after": <last id it has>}; the realm answers
// with every kept message after that id, then sends each new one as it is queued, each as
// {"id": n, "from": "...", "data": "..."}. An unknown token or a first text that is not such an
// object closes the session with 1008.
//
// Thread: the realm's event thread only.
#include <cstdint>
#include <map>
#include <string>

#include "realm/server/RealmContext.h"

namespace realm::cloud {

class PushDelivery {
 public:
  // Migrates its table and registers its routes and socket; `context` outlives it.
  explicit PushDelivery(RealmContext& context);

 private:
  Response Send(const Request& request);
  void OnText(SessionId session, const std::string& text);
  void SendKept(SessionId session, const std::string& tokenHash, std::int64_t after);

  RealmContext& ctx_;
  std::map<SessionId, std::string> devices_;  // a listening session -> its token's hash
};

}  // namespace realm::cloud
