// The character sheet's operations: stat points and their reset over the socket (UPDATE /
// UPDATE_STATS), the reset's bag check, restoring health and mana for crystals.
#include "base/Log.h"
#include "realm/game/CharacterRules.h"
#include "realm/game/CharacterStore.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/OperationGuards.h"

namespace realm::game {

namespace {

// The worn items a reset would take off, and whether the bag has room for them.
struct ResetPlan {
  // Copies of the worn items, in the order in which they lose their requirements.
  std::vector<OwnedItem> off;
  bool fits = true;
};

// Changes nothing itself: the bag check and the real reset both use it, so the answer given
// beforehand follows the same rule as the reset.
ResetPlan PlanReset(const Game& game, const HeroRow& hero) {
  const auto items = game.heroes.Items(hero.accountId);
  ResetPlan plan;
  plan.off = ItemsOffAfterReset(game.content, hero.lvl, game.content.start.stats, items);
  // Each item taken off needs a cell of its own: three items fit into three free cells but not
  // into two.
  plan.fits = static_cast<int>(plan.off.size()) <= FreeCells(hero.inventorySize, items);
  return plan;
}

// Checks run from cheap to costly, and the item plan is made only once points and crystals
// suffice. A refusal leaves just a log line, and the hero is not pushed.
void ResetStats(Game& game, const HeroRow& hero) {
  const int spent = SpentPoints(hero.stats, game.content.start.stats);
  const int cost = ResetCost(hero.lvl);
  if (spent == 0) {
    base::log::Info("Stat reset of {} refused: no point is spent", hero.accountId);
    return;
  }
  if (hero.crystals < cost) {
    base::log::Info("Stat reset of {} refused: it costs {} crystals, the hero has {}",
                    hero.accountId, cost, hero.crystals);
    return;
  }
  const ResetPlan plan = PlanReset(game, hero);
  if (!plan.fits) {
    base::log::Info("Stat reset of {} refused: the bag has no room for {} worn items",
                    hero.accountId, plan.off.size());
    return;
  }
  // The points, cost and items worked out above go to the store in one call, so what was checked
  // is what gets applied.
  CharacterStore store(game.realm.db);
  if (!store.Reset(hero.accountId, game.content.start.stats, spent, cost, plan.off,
                   hero.inventorySize)) {
    base::log::Warning("Stat reset of {} could not be stored; nothing changed", hero.accountId);
    return;
  }
  base::log::Info("Stats of {} reset: {} points back for {} crystals", hero.accountId, spent, cost);
  // Pushed only after the store succeeded, so the client is sent the hero as it is after the
  // reset.
  game.realtime.PushHero(hero.accountId);
}

// Handles both spending one point and the full reset. The checks for a hero and for a running
// battle come first because they apply to both.
void OnStatMessage(Game& game, const Realtime::Call& c) {
  const auto hero = game.heroes.Hero(c.accountId);
  if (!hero) {
    base::log::Info("Stat change of {} dropped: the account has no hero", c.accountId);
    return;
  }
  if (Fighting(game, c.accountId)) {
    base::log::Info("Stat change of {} dropped: the hero is in a battle", c.accountId);
    return;
  }
  // RESET has to branch off before StatIndex, which only accepts the six base stats.
  if (c.message.stat == velmora::Stats::RESET) return ResetStats(game, *hero);
  const auto stat = StatIndex(c.message.stat);
  if (!stat) {
    base::log::Info("Stat change of {} dropped: stat {} is not a base stat", c.accountId,
                    static_cast<int>(c.message.stat));
    return;
  }
  // The store decides whether a point is left; there is no check before it, and false ends the
  // request without a push.
  if (!CharacterStore(game.realm.db).SpendPoint(c.accountId, *stat)) {
    base::log::Info("Stat change of {} dropped: no unspent point", c.accountId);
    return;
  }
  game.realtime.PushHero(c.accountId);
}

}  // namespace

void OnLookMessage(Game& game, const Realtime::Call& c);  // AvatarOperations.cpp

// The handlers capture game by reference and run later, so game must outlive them.
void RegisterCharacterOperations(Game& game, OperationRoutes& routes) {
  game.realtime.On(velmora::Command::UPDATE, [&game](const Realtime::Call& c) {
    switch (c.message.code) {
      case velmora::Code::UPDATE_STATS:
        return OnStatMessage(game, c);
      case velmora::Code::UPDATE_AVATAR:
        return OnLookMessage(game, c);
      default:
        base::log::Info("UPDATE message of {} with code {} dropped: not served", c.accountId,
                        velmora::EnumName(c.message.code));
    }
  });

  // The answer is about a full bag, hence the reversed values: "true" means the items a reset
  // would take off do not fit. Nothing is taken off here.
  routes.Handle("isInventoryFullResetStat", [&game](const OperationCall& call) {
    const auto hero = game.heroes.Hero(call.accountId);
    if (!hero) return Response::Error(404, "no_hero", "Your account has no hero yet.");
    return Response::Json(200, PlanReset(game, *hero).fits ? "false" : "true");
  });

  // Quotes the price as a bare number, using the same RenewCost as RenewHPandMP; a hero with full
  // health and mana gets 0.
  routes.Handle("GetRenewHPandMPCost", [&game](const OperationCall& call) {
    const auto hero = game.Hero(call.accountId);
    if (!hero) return Response::Error(404, "no_hero", "Your account has no hero yet.");
    const int cost = RenewCost(hero->lvl, hero->HP, hero->maxHP, hero->MP, hero->maxMP);
    return Response::Json(200, std::to_string(cost));
  });

  // Guards run before the hero is read: first the request body, then the battle check, since
  // health and mana must not be refilled during a fight.
  routes.Handle("RenewHPandMP", [&game](const OperationCall& call) {
    if (auto refused = RefuseForeignBody(call)) return std::move(*refused);
    if (Fighting(game, call.accountId))
      return Response::Error(409, "in_battle", "Health and mana cannot be restored in a battle.");
    const auto hero = game.StoredHero(call.accountId);
    if (!hero) return Response::Error(404, "no_hero", "Your account has no hero yet.");
    // The price is computed again from the stored hero, not taken from an earlier quote, because
    // level, health or mana may have changed since. At full health and mana it is 0, so the
    // crystal check passes.
    const int cost = RenewCost(hero->lvl, hero->HP, hero->maxHP, hero->MP, hero->maxMP);
    if (hero->crystals < cost)
      return Response::Error(409, "not_enough_crystals",
                             "Not enough crystals: restoring costs " + std::to_string(cost) +
                                 ", you have " + std::to_string(hero->crystals) + ".");
    // Renew can still refuse after the check above; the client then gets the same error code, and
    // no hero is pushed.
    if (!CharacterStore(game.realm.db).Renew(call.accountId, hero->maxHP, hero->maxMP, cost))
      return Response::Error(409, "not_enough_crystals", "Not enough crystals.");
    game.realtime.PushHero(call.accountId);
    return Response::Json(200, "true");
  });
}

}  // namespace realm::game
