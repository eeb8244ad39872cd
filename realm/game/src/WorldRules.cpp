/*
 * Decides which reported map cells may join a hero's explored land and where a hero may stand. The
 * functions are pure: they get the map and the explored cells, and answer with a refusal or the
 * cells to add, leaving storage to the caller.
 */
#include "realm/game/WorldRules.h"

#include <set>
#include <utility>

#include <fmt/format.h>

namespace realm::game {
namespace {

using CellSet = std::set<std::pair<int, int>>;

// Only the four straight neighbours count; a cell touching explored land at a corner does not
// border it.
bool BordersExplored(const CellSet& known, Cell c) {
  return known.count({c.x, c.y + 1}) || known.count({c.x, c.y - 1}) ||
         known.count({c.x - 1, c.y}) || known.count({c.x + 1, c.y});
}

}  // namespace

// Empty when nothing was refused.
std::string ExploreVerdict::Reason() const {
  switch (refusal) {
    case WorldRefusal::OffMap:
      return fmt::format("Cell ({}, {}) lies outside the world map.", cell.x, cell.y);
    case WorldRefusal::Unreachable:
      return fmt::format(
          "Cell ({}, {}) does not border explored land; reveal the cells between first.", cell.x,
          cell.y);
    case WorldRefusal::None:
      break;
  }
  return {};
}

// A cell off the map outranks an unreachable one, wherever it stands in the list. If explored is
// empty, no new cell has a neighbour to join, so a hero needs a first cell from elsewhere. Success
// never assigns refusal and relies on its default being None.
ExploreVerdict CheckExplored(const MapInfo& map, const std::vector<Cell>& explored,
                             const std::vector<Cell>& reported) {
  ExploreVerdict v;
  for (const Cell& c : reported)
    if (!map.Contains(c.x, c.y)) {
      v.refusal = WorldRefusal::OffMap;
      v.cell = c;
      return v;
    }
  CellSet known;
  for (const Cell& c : explored) known.insert({c.x, c.y});
  std::vector<Cell> waiting;
  for (const Cell& c : reported)
    if (!known.count({c.x, c.y})) waiting.push_back(c);
  // A reported cell may border another reported cell listed after it; take passes until the
  // explored land stops growing.
  std::vector<bool> joined(waiting.size(), false);
  // With (0,0) explored and (2,0), (1,0) reported, the first pass takes only (1,0), the second
  // takes (2,0), and the third finds nothing and ends the loop. Each further pass needs a newly
  // added cell, so it always ends.
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      // Catches the second copy of a repeated cell. Known land did not grow, so no extra pass is
      // asked for.
      if (joined[i] || known.count({waiting[i].x, waiting[i].y})) {
        joined[i] = true;
        continue;
      }
      if (!BordersExplored(known, waiting[i])) continue;
      known.insert({waiting[i].x, waiting[i].y});
      joined[i] = grew = true;
    }
  }
  CellSet added;
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    if (!joined[i]) {
      v.refusal = WorldRefusal::Unreachable;
      v.cell = waiting[i];
      // Cells ahead of the failing one may already be in the list; a refusal must hand out none.
      v.added.clear();
      return v;
    }
    // The set drops repeats, while the vector keeps the order of the report.
    if (added.insert({waiting[i].x, waiting[i].y}).second) v.added.push_back(waiting[i]);
  }
  return v;
}

// The map is tested first, so OffMap wins over Unreachable.
WorldRefusal CheckPosition(const MapInfo& map, const std::vector<Cell>& explored, Cell cell) {
  if (!map.Contains(cell.x, cell.y)) return WorldRefusal::OffMap;
  for (const Cell& c : explored)
    if (c == cell) return WorldRefusal::None;
  return WorldRefusal::Unreachable;
}

std::string PositionReason(WorldRefusal refusal, Cell cell) {
  if (refusal == WorldRefusal::OffMap)
    return fmt::format("Cell ({}, {}) lies outside the world map.", cell.x, cell.y);
  if (refusal == WorldRefusal::Unreachable)
    return fmt::format("Cell ({}, {}) is not explored; a hero stands only on explored land.",
                       cell.x, cell.y);
  return {};
}

}  // namespace realm::game
