// The inventory and vendor operations: the player's items, moving and deleting one, a vendor's
// stock.
#include <variant>

#include "protocol/Json.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/Views.h"

namespace realm::game {

namespace {

// The item a body names, or an error answer.
std::variant<velmora::Ptr<velmora::Item>, Response> ItemBody(const Request& r) {
  // Malformed JSON and a JSON null both end as a 400, so a caller that gets the Item alternative
  // may dereference it.
  try {
    auto item = velmora::Decode<velmora::Item>(r.body);
    if (!item) return Response::Error(400, "bad_body", "The body must be the JSON of one Item.");
    return item;
  } catch (const velmora::DecodeError& e) {
    return Response::Error(400, "bad_body", std::string("The body is not an Item: ") + e.what());
  }
}

// Lists worn and bag items alike. The move and delete handlers answer with it too, so the client
// gets the state after its change.
Response InventoryAnswer(const Game& game, std::string_view accountId) {
  const velmora::List<velmora::Ptr<velmora::Item>> list =
      MakeItems(game.content, game.heroes.Items(accountId));
  return Response::Json(200, velmora::EncodeAs(list));
}

// The body's Item describes the wish, not the present state: which item, the cell it should go to,
// whether to wear it and how many to move. HeroStore::MoveItem judges it against the stored rows,
// and each refusal gets its own code here.
Response MoveItem(Game& game, const OperationCall& call) {
  auto body = ItemBody(call.request);
  // A variant holding the error returns here, so the std::get below finds an Item.
  if (auto* error = std::get_if<Response>(&body)) return std::move(*error);
  const auto& item = std::get<velmora::Ptr<velmora::Item>>(body);
  const MoveResult r = game.heroes.MoveItem(call.accountId, item->id, item->inventorycell,
                                            item->equipped, item->count);
  switch (r.status) {
    // Also the answer when the account has no hero or the item's template is no longer in the
    // content.
    case MoveStatus::NotOwned:
      return Response::Error(403, "not_your_item",
                             "Item " + std::to_string(item->id) + " is not in your inventory.");
    case MoveStatus::CellOutOfRange:
      return Response::Error(
          400, "bad_cell",
          "Cell " + std::to_string(item->inventorycell) + " is outside your inventory.");
    case MoveStatus::RequirementsNotMet:
      return Response::Error(409, "requirements",
                             "Not enough character stats. Check item requirements.");
    case MoveStatus::DependedOn:
      return Response::Error(409, "depended_on",
                             "If you remove this item then there are not enough characteristics "
                             "for another item.");
    case MoveStatus::BadCount:
      return Response::Error(400, "bad_count",
                             "The count " + std::to_string(item->count) +
                                 " is negative; send 0 for the whole stack or how many to move.");
    // Covers two cases, as the text says: a count above the stack, and part of a stack sent to or
    // from a worn place.
    case MoveStatus::CountBeyondStack:
      return Response::Error(409, "count",
                             "Item " + std::to_string(item->id) + " has fewer than " +
                                 std::to_string(item->count) +
                                 " to move, or only part of a stack was to be put on.");
    case MoveStatus::StackFull:
      return Response::Error(409, "stack_full",
                             "The stack in cell " + std::to_string(item->inventorycell) +
                                 " has no room for " + std::to_string(item->count) + " more.");
    case MoveStatus::CellTaken:
      return Response::Error(409, "cell_taken",
                             "Cell " + std::to_string(item->inventorycell) +
                                 " holds another item; part of a stack goes to a free cell.");
    case MoveStatus::NotWearable:
      return Response::Error(409, "not_wearable",
                             "Item " + std::to_string(item->id) +
                                 " is drunk in battle, not worn; keep it in the bag.");
    case MoveStatus::Moved:
      break;
  }
  // A move within the bag leaves the worn set alone and needs no push of the hero.
  if (r.equipmentChanged) game.realtime.PushHero(call.accountId);
  return InventoryAnswer(game, call.accountId);
}

// Uses just the id from the body; the other fields are ignored.
Response DeleteItem(Game& game, const OperationCall& call) {
  auto body = ItemBody(call.request);
  if (auto* error = std::get_if<Response>(&body)) return std::move(*error);
  const auto& item = std::get<velmora::Ptr<velmora::Item>>(body);
  // An optional bool with two separate questions: an empty one means the item is not the
  // account's, while a false one means it was deleted from the bag.
  const auto worn = game.heroes.DeleteItem(call.accountId, item->id);
  if (!worn)
    return Response::Error(403, "not_your_item",
                           "Item " + std::to_string(item->id) + " is not in your inventory.");
  if (*worn) game.realtime.PushHero(call.accountId);
  return InventoryAnswer(game, call.accountId);
}

// Shows the content's stock, not owned items, so nothing is read from the database. An unknown
// vendor gives a 404.
Response VendorStock(const Game& game, const OperationCall& call) {
  const int id = call.Int32("vendorId");
  const auto vendor = game.content.vendors.find(id);
  if (vendor == game.content.vendors.end())
    return Response::Error(404, "no_vendor", "There is no vendor " + std::to_string(id) + ".");
  // Built in place so that the list exists before the first push_back and a vendor without items
  // still answers with an empty list.
  velmora::List<velmora::Ptr<velmora::Item>> list(std::in_place);
  // Template ids the content does not know are left out of the stock.
  for (auto templateId : vendor->second.items)
    if (const ItemTemplate* t = game.content.Item(templateId))
      list->push_back(MakeItem(*t, nullptr));
  return Response::Json(200, velmora::EncodeAs(list));
}

}  // namespace

// The handlers hold the game by reference, so it must outlive the routes. The account comes from
// the call, never from the body.
void RegisterInventoryOperations(Game& game, OperationRoutes& routes) {
  routes.Handle("GetInventory", [&game](const OperationCall& call) {
    return InventoryAnswer(game, call.accountId);
  });
  routes.Handle("UpdateInventory",
                [&game](const OperationCall& call) { return MoveItem(game, call); });
  routes.Handle("DeleteInventoryItem",
                [&game](const OperationCall& call) { return DeleteItem(game, call); });
  routes.Handle("GetAllItem",
                [&game](const OperationCall& call) { return VendorStock(game, call); });
}

}  // namespace realm::game
