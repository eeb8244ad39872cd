#pragma once
// The realm's game server. Constructed once by the realm with its context: loads the content
// (the folder "game" in the realm's data directory when present, else the seed content of the
// source tree), migrates its tables and registers the token exchange, every operation of the
// catalogue, the socket at "/test" and the admin routes POST /realm-admin/restart-notice,
// POST /realm-admin/mail and GET /realm-admin/feedback. Throws ContentError or std::runtime_error
// when it cannot start.
//
// Thread: every handler runs on the realm's event thread; the module holds no locks. It keeps
// references into the context, which outlives it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "client/net/Records.h"
#include "realm/game/Content.h"
#include "realm/game/FeedbackBox.h"
#include "realm/game/HeroNames.h"
#include "realm/game/HeroStore.h"
#include "realm/game/Mailbox.h"
#include "realm/game/Operations.h"
#include "realm/game/Realtime.h"
#include "realm/game/Sessions.h"
#include "realm/server/RealmContext.h"

namespace realm::game {

class GameModule {
 public:
  explicit GameModule(RealmContext& context);

  // Where the module reads its content for this data directory.
  static std::filesystem::path ContentDir(const std::filesystem::path& dataDir);

  const Content& content() const { return content_; }

 private:
  struct Call;  // one authenticated operation call
  using Implementation = Response (GameModule::*)(const Call&);

  Response Serve(const Operation& op, Implementation impl, const Request& request);
  Response Exchange(const Request& request);
  Response AdminMail(const Request& request);

  Response Inventory(const Call& call);
  Response MoveItem(const Call& call);
  Response DeleteItem(const Call& call);
  Response VendorStock(const Call& call);
  Response WorldTiles(const Call& call);
  Response WorldTile(const Call& call);
  Response ExploredCells(const Call& call);
  Response UpdateExploredCells(const Call& call);
  Response SendFeedback(const Call& call);
  Response RenameCharacter(const Call& call);
  Response FeedbackList(const Request& request) const;

  std::optional<velmora::VelmoraCharacter> Hero(std::string_view accountId) const;
  Response InventoryAnswer(std::string_view accountId) const;

  RealmContext& context_;
  Content content_;
  Mailbox mailbox_;
  HeroStore heroes_;
  Sessions sessions_;
  Realtime realtime_;
  FeedbackBox feedback_;
  HeroNames names_;
};

}  // namespace realm::game
