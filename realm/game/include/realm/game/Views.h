#pragma once
// The wire records the game server sends, built from the content and the stored rows.
#include <cstdint>
#include <utility>
#include <vector>

#include "protocol/Records.h"
#include "realm/game/Content.h"
#include "realm/game/HeroStore.h"

namespace realm::game {

// An owned item, or (owned == nullptr) a vendor's offer: then id = the template id, so the shop
// shows the template's picture, and no cell.
velmora::Ptr<velmora::Item> MakeItem(const ItemTemplate& t, const OwnedItem* owned);

// Every owned item whose template is known, in id order.
std::vector<velmora::Ptr<velmora::Item>> MakeItems(const Content& content,
                                                   const std::vector<OwnedItem>& items);

// The hero as the client holds it: stats include the worn bonuses, combat values are derived.
velmora::VelmoraCharacter MakeCharacter(
    const Content& content, const HeroRow& hero, const std::vector<OwnedItem>& items,
    const std::vector<std::pair<std::int64_t, int>>& consumables);

velmora::WorldTileInfo MakeTile(const Tile& tile, int wins);

// A consumable of the content as the client shows it (letters, rewards, the hero's belt).
velmora::Ptr<velmora::ConsumablesBase> MakeConsumablesBase(const Consumable& consumable);

}  // namespace realm::game
