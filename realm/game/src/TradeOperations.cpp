// The vendor and bag operations: is the bag full, buying and selling, and what the monsters of a
// hunting location can drop.
#include "protocol/Json.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/Trade.h"
#include "realm/game/Views.h"

namespace realm::game {

namespace {

// Separates a missing hero (404) from the two real answers, sent as bare JSON true or false.
Response BoolAnswer(std::optional<bool> full) {
  if (!full) return Response::Error(404, "no_hero", "Create your hero first.");
  return Response::Json(200, *full ? "true" : "false");
}

// Turns each refusal into a status, a code and a text. The id is the one the trade was tried with:
// a template when buying, an owned item when selling.
Response TradeRefusal(TradeStatus s, std::int64_t id) {
  const std::string n = std::to_string(id);
  switch (s) {
    case TradeStatus::NoHero:
      return Response::Error(404, "no_hero", "Create your hero first.");
    case TradeStatus::NotForSale:
      return Response::Error(404, "not_for_sale", "No vendor sells item " + n + ".");
    case TradeStatus::OutOfReach:
      return Response::Error(403, "vendor_out_of_reach",
                             "No castle or stall you have discovered sells item " + n +
                                 "; explore the map to find one that does.");
    case TradeStatus::BagFull:
      return Response::Error(409, "FULL_INVENTORY",
                             "Inventory  is full. Free up inventory and try again.");
    case TradeStatus::NotEnoughGold:
      return Response::Error(409, "NOT_ENOUGH_GOLD", "Not enough gold.");
    case TradeStatus::NotEnoughCrystals:
      return Response::Error(409, "NOT_ENOUGH_CRYSTALS", "Not enough crystals.");
    case TradeStatus::NotOwned:
      return Response::Error(403, "not_your_item", "Item " + n + " is not in your inventory.");
    case TradeStatus::Worn:
      return Response::Error(409, "worn", "Take item " + n + " off before you sell it.");
    // Done is no refusal. Its case keeps the switch complete and leads to the 500 below, which
    // BuyOrSell does not reach because it returns earlier on success.
    case TradeStatus::Done:
      break;
  }
  return Response::Error(500, "trade", "The trade could not be made.");
}

// One operation for both directions, chosen by the buy parameter. Of the item in the body just the
// ids are used, so a price or count sent by the client has no effect on the trade.
Response BuyOrSell(Game& game, const OperationCall& call) {
  velmora::Ptr<velmora::Item> item;
  try {
    item = velmora::Decode<velmora::Item>(call.request.body);
  } catch (const velmora::DecodeError& e) {
    return Response::Error(400, "bad_body", std::string("The body is not an Item: ") + e.what());
  }
  if (!item) return Response::Error(400, "bad_body", "The body must be the JSON of one Item.");
  Trade trade(game.realm.db, game.content);
  const bool buy = call.Bool("buy");
  // An offer names its template by id (and base_item_id when the client filled it); the price,
  // the currency and the bag cell are the realm's own.
  const std::int64_t id = buy && item->base_item_id != 0 ? item->base_item_id : item->id;
  // The explored cells are loaded and matched to vendors only when buying; a sale needs no vendor
  // in reach.
  const TradeStatus s =
      buy ? trade.Buy(call.accountId, id,
                      VendorsKnown(game.content, game.heroes.Explored(call.accountId)))
          : trade.Sell(call.accountId, id);
  if (s != TradeStatus::Done) return TradeRefusal(s, id);
  // Runs after Buy has committed, so listeners hear of completed purchases and not of refused
  // ones. The id passed on is the template's, not that of the new bag item.
  if (buy) game.hooks.NotifyItemBought(call.accountId, id, game.realm.clock.NowSeconds());
  // Gold or crystals may have changed, so the hero is pushed over the socket, while the answer
  // below brings the whole item list, read again after the trade.
  game.realtime.PushHero(call.accountId);
  const velmora::List<velmora::Ptr<velmora::Item>> list =
      MakeItems(game.content, game.heroes.Items(call.accountId));
  return Response::Json(200, velmora::EncodeAs(list));
}

// Joins one rule with its monster and with the item or consumable it names, so the client can show
// the drop without further lookups. For example a chance of 0.25 goes out as 25.
velmora::Ptr<velmora::Drop> MakeDrop(const Content& content, const Monster& m,
                                     const DropRule& rule) {
  auto d = std::make_shared<velmora::Drop>();
  d->type = static_cast<velmora::DropType>(rule.type);
  d->drop_chance = rule.chance * 100.0;  // the tables hold fractions, the wire percent
  d->min_count = rule.min;
  d->max_count = rule.max;
  d->npc_id = m.id;
  auto npc = std::make_shared<velmora::Npc>();
  npc->Id = m.id;
  npc->name = m.name;
  npc->avatarId = m.avatarId;
  npc->lvl = m.lvl;
  npc->respawnPeriod = m.respawnPeriod;
  d->npc = npc;
  // An item id of 0 means the rule drops no item. An id without a template leaves both item fields
  // unset, and the drop is still listed.
  if (rule.item != 0)
    if (const ItemTemplate* t = content.Item(rule.item)) {
      d->item = MakeItem(*t, nullptr);
      d->item_id = t->id;
    }
  // Works like the item above, but tested separately, so a rule naming both fills both parts.
  if (rule.consumable != 0) {
    const auto c = content.consumables.find(rule.consumable);
    if (c != content.consumables.end()) {
      auto b = std::make_shared<velmora::ConsumablesBase>();
      b->id = c->second.id;
      b->qualityType = static_cast<velmora::QualityType>(c->second.quality);
      b->consumablesType = static_cast<velmora::ConsumablesType>(c->second.consumablesType);
      b->description = c->second.description;
      b->iconId = c->second.iconId;
      d->consumables = b;
      d->consumables_id = b->id;
    }
  }
  return d;
}

// Builds one JSON object by hand, with a monster id as each key and its drop list as the value,
// such as {"12":[...],"15":[...]}. Writing the text directly keeps the order of the location's
// monsters.
Response LocationDrops(const Game& game, const OperationCall& call) {
  const std::int64_t id = call.Int64("locationId");
  const Tile* tile = game.content.FindTile(id);
  if (!tile)
    return Response::Error(404, "no_location", "There is no location " + std::to_string(id) + ".");
  // Monsters in the location's order, drops in the table's order.
  std::string out = "{";
  // Tracks whether an entry has been written, not the loop position, so a skipped monster at the
  // start leaves no stray comma.
  bool first = true;
  for (auto monsterId : tile->monsters) {
    const auto m = game.content.monsters.find(monsterId);
    // A monster id the content does not know gets no entry, while a known one without drops gets
    // an empty list.
    if (m == game.content.monsters.end()) continue;
    velmora::List<velmora::Ptr<velmora::Drop>> drops(std::in_place);
    for (const auto& rule : m->second.drops)
      drops->push_back(MakeDrop(game.content, m->second, rule));
    if (!first) out += ",";
    first = false;
    // Appended piece by piece: GCC 12 sees a false overlap (-Wrestrict) in a chain of + here.
    out += '"';
    // JSON keys must be strings, so the number is written between quotes.
    out += std::to_string(monsterId);
    out += "\":";
    out += velmora::EncodeAs(drops);
  }
  out += "}";
  return Response::Json(200, out);
}

}  // namespace

// The handlers keep a reference to the game, which must outlive the routes. They hold no trade
// state of their own: a Trade is made for each call from the database and the content.
void RegisterTradeOperations(Game& game, OperationRoutes& routes) {
  routes.Handle("isInventoryFull", [&game](const OperationCall& call) {
    return BoolAnswer(Trade(game.realm.db, game.content).BagFull(call.accountId));
  });
  routes.Handle("BuySellItem",
                [&game](const OperationCall& call) { return BuyOrSell(game, call); });
  routes.Handle("GetLocatonDrop",
                [&game](const OperationCall& call) { return LocationDrops(game, call); });
}

}  // namespace realm::game
