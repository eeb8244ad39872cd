// UseItemInBattle: a hero drinks a potion or an elixir from the bag in its running battle.
// The realm checks everything (the item is the caller's and is a potion or an elixir with some
// left, the hero's level, the battle is the caller's running one and the hero stands, the item's
// cooldown on the realm's clock), then in one transaction takes one from the stack, starts the
// cooldown and records the drink with the battle; then the battle (with the new health, mana and
// buffs) and the hero are pushed. The answer is the cooldown in seconds.
#include <algorithm>

#include "realm/game/BattleStore.h"
#include "realm/game/Battles.h"
#include "realm/game/GameRoutes.h"
#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::game {

namespace {

// Seconds until the hero may drink that template again (0: now).
std::int64_t CooldownLeft(sqlite3* db, const std::string& accountId, std::int64_t templateId,
                          std::int64_t now) {
  Statement q(
      db, "SELECT ready_at FROM battle_item_cooldowns WHERE account_id = ? AND template_id = ?");
  q.Bind(1, accountId).Bind(2, templateId);
  if (!q.Step()) return 0;
  return std::max<std::int64_t>(0, q.Int(0) - now);
}

void TakeOne(sqlite3* db, std::int64_t itemId, int count) {
  if (count > 1) {
    Statement q(db, "UPDATE game_items SET count = count - 1 WHERE id = ?");
    q.Bind(1, itemId).Run();
  } else {
    Statement q(db, "DELETE FROM game_items WHERE id = ?");
    q.Bind(1, itemId).Run();
  }
}

void StartCooldown(sqlite3* db, const std::string& accountId, std::int64_t templateId,
                   std::int64_t readyAt) {
  Statement q(db,
              "INSERT INTO battle_item_cooldowns(account_id, template_id, ready_at) "
              "VALUES(?, ?, ?) ON CONFLICT(account_id, template_id) DO UPDATE SET "
              "ready_at = excluded.ready_at");
  q.Bind(1, accountId).Bind(2, templateId).Bind(3, readyAt).Run();
}

Response UseItemInBattle(Game& game, const OperationCall& call) {
  const std::string battleId = call.Text("battleId");
  const std::int32_t itemId = call.Int32("itemId");
  const std::string item = "Item " + std::to_string(itemId);
  if (battleId.empty())
    return Response::Error(400, "bad_parameter", "Name the battle (battleId) you drink in.");
  if (itemId <= 0)
    return Response::Error(400, "bad_parameter", "itemId must be the id of an item in your bag.");
  const auto hero = game.heroes.Hero(call.accountId);
  if (!hero) return Response::Error(404, "no_hero", "Create your hero first.");

  const auto items = game.heroes.Items(call.accountId);
  const auto owned = std::find_if(items.begin(), items.end(),
                                  [itemId](const OwnedItem& it) { return it.id == itemId; });
  if (owned == items.end())
    return Response::Error(403, "not_your_item", item + " is not in your inventory.");
  const Potion* potion = game.content.FindPotion(owned->templateId);
  const ItemTemplate* tmpl = game.content.Item(owned->templateId);
  if (potion == nullptr || tmpl == nullptr)
    return Response::Error(409, "not_drinkable", item + " is not a potion or an elixir.");
  if (owned->count < 1) return Response::Error(409, "none_left", item + " has none left.");
  if (hero->lvl < tmpl->lvl)
    return Response::Error(409, "level",
                           tmpl->name + " needs level " + std::to_string(tmpl->lvl) + ".");
  if (const auto refusal = game.battles.CanDrink(call.accountId, battleId))
    return Response::Error(refusal->status, refusal->code, refusal->message);

  sqlite3* db = game.realm.db;
  const std::int64_t now = game.realm.clock.NowSeconds();
  if (const auto left = CooldownLeft(db, call.accountId, owned->templateId, now); left > 0)
    return Response::Error(409, "cooldown",
                           tmpl->name + " can be drunk again in " + std::to_string(left) + " s.");

  Transaction tx(db);
  TakeOne(db, owned->id, owned->count);
  StartCooldown(db, call.accountId, owned->templateId, now + potion->cooldown);
  BattleStore::InsertDrink(db, battleId,
                           {game.battles.RoundOf(battleId), call.accountId, owned->templateId});
  tx.Commit();

  game.battles.Drink(call.accountId, battleId, *potion);
  return Response::Json(200, std::to_string(potion->cooldown));
}

}  // namespace

void RegisterBattleItemOperations(Game& game, OperationRoutes& routes) {
  routes.Handle("UseItemInBattle",
                [&game](const OperationCall& call) { return UseItemInBattle(game, call); });
}

}  // namespace realm::game
