#pragma once
// The rules of the world map and its fog of war, as plain functions of the map and a hero's
// explored cells, so they can be checked without a database.
//
// A hero explores the map cell by cell from the cells around the start: a reported cell is
// accepted when it lies on the map and shares a side with a cell already explored (or with a
// reported cell accepted before it in the same list). A hero stands only on explored cells.
#include <optional>
#include <string>
#include <vector>

#include "realm/game/Content.h"
#include "realm/game/HeroStore.h"

namespace realm::game {

enum class WorldRefusal { None, OffMap, Unreachable };

struct ExploreVerdict {
  WorldRefusal refusal = WorldRefusal::None;
  Cell cell;                // the first refused cell
  std::vector<Cell> added;  // the cells not explored before, in report order (when accepted)
  std::string Reason() const;
};

// Checks a whole reported explored-cell list against what the hero has explored already. The
// list may repeat known cells (the client sends its complete list each time) and may come in any
// order: cells are taken in passes until no more join the explored land.
ExploreVerdict CheckExplored(const MapInfo& map, const std::vector<Cell>& explored,
                             const std::vector<Cell>& reported);

// Whether the hero may report standing on the cell; a refusal says why.
WorldRefusal CheckPosition(const MapInfo& map, const std::vector<Cell>& explored, Cell cell);
std::string PositionReason(WorldRefusal refusal, Cell cell);

}  // namespace realm::game
