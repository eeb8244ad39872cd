// Mail: the letters of the signed-in hero, reading, deleting, the unread count and taking the
// attachments of one kind (paid once: a second take finds nothing left).
#include "base/Log.h"
#include "protocol/Json.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/Views.h"

namespace realm::game {

namespace {

Response Letters(const Game& game, const OperationCall& call) {
  velmora::List<velmora::Ptr<velmora::GameEmail>> list(std::in_place);
  for (auto& e : game.mailbox.Letters(call.accountId))
    list->push_back(std::make_shared<velmora::GameEmail>(std::move(e)));
  return Response::Json(200, velmora::EncodeAs(list, {.ignoreNulls = true}));
}

Response NoLetter(std::int64_t id) {
  return Response::Error(404, "no_letter", "You have no letter " + std::to_string(id) + ".");
}

Response Take(Game& game, const OperationCall& call) {
  const auto id = call.Int64("emailId");
  const auto type = call.Enum<velmora::DropType>("getFromEmail");
  switch (game.mailbox.Take(call.accountId, id, type)) {
    case TakeOutcome::NoLetter:
      return NoLetter(id);
    case TakeOutcome::BagFull:
      return Response::Error(409, "bag_full",
                             "Inventory  is full. Free up inventory and try again.");
    case TakeOutcome::NothingLeft:
      return Response::Json(200, "false");
    case TakeOutcome::Paid:
      break;
  }
  base::log::Info("Letter {} of {}: {} taken", id, call.accountId, velmora::EnumName(type));
  game.realtime.PushHero(call.accountId);
  return Response::Json(200, "true");
}

// Whether the bag has no free cell (the mail's item check asks before taking).
Response BagFull(const Game& game, const OperationCall& call) {
  const auto hero = game.heroes.Hero(call.accountId);
  if (!hero) return Response::Error(404, "no_hero", "This account has no hero yet.");
  int inBag = 0;
  for (const OwnedItem& item : game.heroes.Items(call.accountId))
    inBag += !item.equipped && item.cell >= 0 ? 1 : 0;
  return Response::Json(200, inBag >= hero->inventorySize ? "true" : "false");
}

}  // namespace

void RegisterMailOperations(Game& game, OperationRoutes& routes) {
  routes.Handle("GetAllEmaill", [&game](const OperationCall& call) { return Letters(game, call); });
  routes.Handle("GetUnreadedEmailCount", [&game](const OperationCall& call) {
    return Response::Json(200, std::to_string(game.mailbox.UnreadCount(call.accountId)));
  });
  routes.Handle("MarkEmailAsRead", [&game](const OperationCall& call) {
    const auto id = call.Int64("emailId");
    return game.mailbox.MarkRead(call.accountId, id) ? Response::Json(200, "true") : NoLetter(id);
  });
  routes.Handle("DeleteEmail", [&game](const OperationCall& call) {
    const auto id = call.Int64("emailId");
    return game.mailbox.Delete(call.accountId, id) ? Response::Json(200, "true") : NoLetter(id);
  });
  routes.Handle("GetItemEmail", [&game](const OperationCall& call) { return Take(game, call); });
  // The inventory's own handler, when it has one, is registered first and wins.
  if (routes.Find("isInventoryFull") == nullptr)
    routes.Handle("isInventoryFull",
                  [&game](const OperationCall& call) { return BagFull(game, call); });
}

}  // namespace realm::game
