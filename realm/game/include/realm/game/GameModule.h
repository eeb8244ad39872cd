#pragma once
// The realm's game server. Constructed once by the realm with its context: loads the content
// (the folder "game" in the realm's data directory when present, else the seed content of the
// source tree), migrates its tables and registers the token exchange, every operation of the
// table (protocol/Operations.h; each subsystem's handlers in its own file, see GameRoutes.h), the
// socket at "/test" and the admin routes POST /realm-admin/restart-notice and
// POST /realm-admin/mail. Throws ContentError or std::runtime_error when it cannot start.
//
// Thread: every handler runs on the realm's event thread; the module holds no locks. It keeps
// references into the context, which outlives it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "protocol/Operations.h"
#include "protocol/Records.h"
#include "realm/game/Battles.h"
#include "realm/game/Content.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/HeroStore.h"
#include "realm/game/Mailbox.h"
#include "realm/game/Realtime.h"
#include "realm/game/Sessions.h"
#include "realm/game/WorldProgress.h"
#include "realm/server/RealmContext.h"

namespace realm::game {

class GameModule {
 public:
  explicit GameModule(RealmContext& context);

  // Where the module reads its content for this data directory.
  static std::filesystem::path ContentDir(const std::filesystem::path& dataDir);

  const Content& content() const { return content_; }
  // The battles, for the realm's other subsystems (forming from a location, the end hook).
  Battles& battles() { return battles_; }
  HeroStore& heroes() { return heroes_; }
  // Applies the battles' timers; the realm calls it a few times a second on the event thread.
  void Tick() { battles_.Tick(); }
  // Location win counters and reported hero positions (the battle engine counts wins here).
  WorldProgress& world() { return world_; }
  // What the operations work with (tests set a hero's values through its database).
  Game& game() { return game_; }
  // The realm database (tests read and seed it on the event thread).
  sqlite3* db() const { return context_.db; }

 private:
  Response Serve(const velmora::protocol::Operation& op, const Request& request);
  Response Exchange(const Request& request);
  Response AdminMail(const Request& request);

  RealmContext& context_;
  Content content_;
  Mailbox mailbox_;
  HeroStore heroes_;
  WorldProgress world_;
  Sessions sessions_;
  Realtime realtime_;
  Battles battles_;
  GameHooks hooks_;
  Game game_;
  OperationRoutes routes_;
};

}  // namespace realm::game
