// Looks: the portraits chosen over the socket (UPDATE / UPDATE_AVATAR), the skins of the content
// with their requirements and prices, buying one and putting one on.
#include <algorithm>

#include "base/Log.h"
#include "protocol/Json.h"
#include "realm/game/CharacterRules.h"
#include "realm/game/CharacterStore.h"
#include "realm/game/GameRoutes.h"

namespace realm::game {

namespace {

// The result points into content.avatars, so it is valid while that list stays unchanged; an
// unknown id gives nullptr, which Buy and Apply turn into a 404.
const AvatarDef* FindLook(const Content& content, std::int64_t id) {
  const auto it = std::find_if(content.avatars.begin(), content.avatars.end(),
                               [id](const AvatarDef& a) { return a.id == id; });
  return it == content.avatars.end() ? nullptr : &*it;
}

velmora::Ptr<velmora::Avatar> LookRecord(const AvatarDef& a) {
  auto r = std::make_shared<velmora::Avatar>();
  r->id = a.id;
  r->req_lvl = a.reqLevel;
  // The requirement array runs strength, agility, intuition, wisdom, vitality, intelligence.
  // WornOf fills BaseStats in that same order, and MeetsLook receives both, so the two must stay
  // in step.
  r->req_strength = a.requirement[0];
  r->req_agility = a.requirement[1];
  r->req_intuition = a.requirement[2];
  r->req_wisdom = a.requirement[3];
  r->req_vitality = a.requirement[4];
  r->req_intelligence = a.requirement[5];
  r->name = a.name;
  r->price = a.price;
  r->skinId = a.skinId;
  r->req_branch = a.branch;
  r->currencyType = static_cast<velmora::CurrencyType>(a.currency);
  return r;
}

BaseStats WornOf(const velmora::VelmoraCharacter& c) {
  BaseStats s;
  const std::optional<std::int32_t>* v[] = {&c.Strength, &c.Agility,  &c.Intuition,
                                            &c.Wisdom,   &c.Vitality, &c.Intelligence};
  // A stat absent from the character counts as 0.
  for (std::size_t i = 0; i < 6; ++i) s[i] = v[i]->value_or(0);
  return s;
}

Response NoLook(std::int64_t id) {
  return Response::Error(404, "no_avatar", "There is no avatar " + std::to_string(id) + ".");
}

Response Buy(Game& game, const OperationCall& call) {
  const std::int64_t id = call.Int64("avatarid");
  const AvatarDef* look = FindLook(game.content, id);
  if (look == nullptr) return NoLook(id);
  const auto hero = game.heroes.Hero(call.accountId);
  if (!hero) return Response::Error(404, "no_hero", "Your account has no hero yet.");
  CharacterStore store(game.realm.db);
  // A price of 0 or less marks a look that needs no purchase, so it is refused here just like one
  // already bought.
  if (look->price <= 0 || store.OwnedLooks(call.accountId).contains(look->id))
    return Response::Error(409, "owned", "This avatar is yours already.");
  // Decided before any payment: a currency other than crystals or gold ends in a 409, and BuyLook
  // is not reached.
  const bool crystals = look->currency == static_cast<int>(velmora::CurrencyType::CRYSTAL);
  if (!crystals && look->currency != static_cast<int>(velmora::CurrencyType::GOLD))
    return Response::Error(409, "not_for_sale", "This avatar is not sold for gold or crystals.");
  // One of the two amounts is 0: a look for 50 crystals passes 0 gold and 50 crystals. A false
  // result is reported as too little of the chosen currency.
  if (!store.BuyLook(call.accountId, look->id, crystals ? 0 : look->price,
                     crystals ? look->price : 0))
    return Response::Error(409, crystals ? "not_enough_crystals" : "not_enough_gold",
                           crystals ? "Not enough crystals." : "Not enough gold.");
  game.realtime.PushHero(call.accountId);
  return Response::Json(200, "true");
}

// The gates come in this order: the look exists, the account has a hero, the look is free or
// bought, and the hero meets its requirements. Nothing is stored until all have passed.
Response Apply(Game& game, const OperationCall& call) {
  const std::int64_t id = call.Int64("avatarid");
  const AvatarDef* look = FindLook(game.content, id);
  if (look == nullptr) return NoLook(id);
  const auto hero = game.StoredHero(call.accountId);
  if (!hero) return Response::Error(404, "no_hero", "Your account has no hero yet.");
  CharacterStore store(game.realm.db);
  if (look->price > 0 && !store.OwnedLooks(call.accountId).contains(look->id))
    return Response::Error(403, "not_owned", "Buy this avatar before you put it on.");
  if (!MeetsLook(*look, hero->lvl, WornOf(*hero), hero->skillsBranch))
    return Response::Error(409, "requirements",
                           "Your hero does not meet this avatar's level, stat or class "
                           "requirements.");
  // The hero stores the skinId, not the id of the look that the request and OwnedLooks use.
  store.SetAvatar(call.accountId, look->skinId);
  game.realtime.PushHero(call.accountId);
  return Response::Json(200, "true");
}

}  // namespace

// A portrait chosen on the portrait grid: portrait n opens at hero level n.
void OnLookMessage(Game& game, const Realtime::Call& c) {
  const auto hero = game.heroes.Hero(c.accountId);
  if (!hero || !c.message.character) {
    base::log::Info("Portrait change of {} dropped: no hero or no character in the message",
                    c.accountId);
    return;
  }
  const int portrait = c.message.character->avatarId;
  // With a hero at level 3, portraits 1 to 3 pass; from level kPortraits on, the number of
  // portraits is the limit.
  if (portrait < 1 || portrait > kPortraits || portrait > hero->lvl) {
    base::log::Info("Portrait change of {} to {} dropped: portraits 1 to {} are open at level {}",
                    c.accountId, portrait, std::min(kPortraits, hero->lvl), hero->lvl);
    return;
  }
  CharacterStore(game.realm.db).SetAvatar(c.accountId, portrait);
  // The reply sets just the avatarId, and it is sent after the change has been stored.
  velmora::VelmoraCharacter look;
  look.avatarId = portrait;
  game.realtime.SendToAccount(c.accountId, Realtime::Envelope(velmora::Command::UPDATE,
                                                              velmora::Code::UPDATE_AVATAR, &look));
  game.realtime.PushHero(c.accountId);
}

// The handlers keep a reference to game, so it must outlive routes.
void RegisterAvatarOperations(Game& game, OperationRoutes& routes) {
  routes.Handle("GetAllAvatar", [&game](const OperationCall&) {
    // Constructed in place so that the list has a value even when the content holds no looks.
    velmora::List<velmora::Ptr<velmora::Avatar>> list(std::in_place);
    for (const auto& a : game.content.avatars) list->push_back(LookRecord(a));
    return Response::Json(200, velmora::EncodeAs(list));
  });
  routes.Handle("GetAvailableAvatars", [&game](const OperationCall& call) {
    const auto owned = CharacterStore(game.realm.db).OwnedLooks(call.accountId);
    velmora::List<std::int32_t> list(std::in_place);
    // The same rule as in Buy and Apply: free looks count as available without a purchase. Level,
    // stat and branch requirements are not considered here.
    for (const auto& a : game.content.avatars)
      if (a.price <= 0 || owned.contains(a.id)) list->push_back(a.id);
    return Response::Json(200, velmora::EncodeAs(list));
  });
  routes.Handle("BuyAvatar", [&game](const OperationCall& call) { return Buy(game, call); });
  routes.Handle("UpdateAvatar", [&game](const OperationCall& call) { return Apply(game, call); });
}

}  // namespace realm::game
