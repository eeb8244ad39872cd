#pragma once
// How the game server's subsystems serve the operations of the table (protocol/Operations.h).
// Each subsystem lives in its own file and registers its handlers by operation name:
//
//   void RegisterBattles(Game& game, OperationRoutes& routes) {
//     routes.Handle("RegistrationWithNPC", [&game](const OperationCall& call) -> Response {
//       const bool isBoss = call.Bool("isBoss");
//       ...
//     });
//   }
//
// and GameModule calls each Register function once. Before a handler runs, the module has
// checked the session token against the account id (401) and every query key of the row
// (missing or malformed: 400), so the typed readers of OperationCall cannot fail; a row with
// no handler answers 501. Thread: the realm's event thread only, like every handler.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/Enums.h"
#include "protocol/Operations.h"
#include "protocol/Records.h"
#include "realm/game/Content.h"
#include "realm/game/GameHooks.h"
#include "realm/game/HeroStore.h"
#include "realm/game/Mailbox.h"
#include "realm/game/Realtime.h"
#include "realm/game/Sessions.h"
#include "realm/game/WorldProgress.h"
#include "realm/server/RealmContext.h"

struct sqlite3;

namespace realm::game {

// What the handlers work with: the realm's context (database, clock, router, sockets) and the
// game's parts. It outlives every handler.
class Battles;

struct Game {
  RealmContext& realm;
  const Content& content;
  Mailbox& mailbox;
  HeroStore& heroes;
  Sessions& sessions;
  Realtime& realtime;
  // Location win counters and the heroes' reported cells (battles count their wins here).
  WorldProgress& world;

  Battles& battles;
  // Sign-ins and purchases, for the subsystems that count them.
  GameHooks& hooks;

  // The account's hero as the client holds it (a running battle applied), or nothing when the
  // account has none.
  std::optional<velmora::VelmoraCharacter> Hero(std::string_view accountId) const;
  // The hero as stored, with the skills it knows and no battle applied.
  std::optional<velmora::VelmoraCharacter> StoredHero(std::string_view accountId) const;
};

// One authenticated call of an operation, its query already checked against the table's row.
struct OperationCall {
  const Request& request;
  std::string accountId;
  const velmora::protocol::Operation& op;

  // The value of a query key of the row (text as sent, percent-decoded).
  std::string Text(std::string_view key) const;
  std::int32_t Int32(std::string_view key) const;
  std::int64_t Int64(std::string_view key) const;
  bool Bool(std::string_view key) const;
  template <class E>
  E Enum(std::string_view key) const {
    return velmora::EnumFromName<E>(Text(key)).value_or(E{});
  }
};

using OperationHandler = std::function<Response(const OperationCall&)>;

class OperationRoutes {
 public:
  // Serves the table's operation of that name. Throws std::logic_error for a name the table does
  // not have or one that already has a handler.
  void Handle(std::string_view name, OperationHandler handler);
  // The handler of that operation, or null.
  const OperationHandler* Find(std::string_view name) const;

 private:
  std::map<std::string, OperationHandler, std::less<>> handlers_;
};

// The subsystems, one file each (src/<Subsystem>Operations.cpp).
void RegisterInventoryOperations(Game& game, OperationRoutes& routes);
void RegisterTradeOperations(Game& game, OperationRoutes& routes);
void RegisterWorldOperations(Game& game, OperationRoutes& routes);
// SendFeedback, and GET /realm-admin/feedback for the maintainers.
void RegisterFeedbackOperations(Game& game, OperationRoutes& routes);
// RenameCharacter.
void RegisterHeroNameOperations(Game& game, OperationRoutes& routes);
// Battles: the round choice, the playback report, the socket's registrations, admin routes.
void RegisterBattleOperations(Game& game, OperationRoutes& routes);
void RegisterBattleItemOperations(Game& game, OperationRoutes& routes);  // UseItemInBattle
// Registration at hunting locations (monsters, bosses) and in the arena, the spoils of battle,
// arena ratings and league tables.
void RegisterBattleRegistrationOperations(Game& game, OperationRoutes& routes);
// Skill branches, the branch's skills, learning and upgrading them.
void RegisterSkillBranchOperations(Game& game, OperationRoutes& routes);
// The character sheet: stat points, their reset, restoring health and mana.
void RegisterCharacterOperations(Game& game, OperationRoutes& routes);
// Portraits and skins: buying and putting them on.
void RegisterAvatarOperations(Game& game, OperationRoutes& routes);
// Quests, achievements, the daily calendar, chests, the rewarded video and premium.
void RegisterRewardOperations(Game& game, OperationRoutes& routes);
// The premium time the hero carries (remaining minutes in endDays).
velmora::Premium PremiumOfAccount(sqlite3* db, const Content& content, std::string_view accountId,
                                  std::int64_t now);
// Chat, friends and party: their operations, socket pushes and the admin's chat ban.
void RegisterSocialOperations(Game& game, OperationRoutes& routes);
// Mail: letters, reading, deleting and taking attachments.
void RegisterMailOperations(Game& game, OperationRoutes& routes);

}  // namespace realm::game
