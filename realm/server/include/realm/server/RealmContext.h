#pragma once
// What a realm module receives at construction. The module registers its routes on `router`
// and keeps references to what it needs; everything here outlives every module.
//
// Threading: handlers and socket callbacks run on one event thread, one at a time; modules
// need no locks and must not block.
#include <filesystem>
#include <string>

#include "realm/server/Clock.h"
#include "realm/server/IdTokens.h"
#include "realm/server/Router.h"
#include "realm/server/SocketHub.h"

struct sqlite3;

namespace realm {

struct RealmContext {
  sqlite3* db;
  Router& router;
  SocketHub& sockets;
  const IdTokens& idTokens;
  std::filesystem::path dataDir;
  Clock& clock;
  // Base addresses as the client reaches them, e.g. "http://127.0.0.1:8001" and
  // "http://127.0.0.1:8002"; known before modules are constructed.
  std::string serverURL;
  std::string cloudURL;
};

}  // namespace realm
