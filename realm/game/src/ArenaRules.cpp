/*
 * Pure arithmetic for the arena: ratings map to leagues through a table of floors, battles move
 * ratings by an Elo style expectation, and waiting time widens the range of acceptable opponents.
 */
#include "realm/game/ArenaRules.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace realm::game {

namespace {

using velmora::ArenaLeague;

// Floors must stay ascending, because LeagueOf keeps the last one reached.
constexpr std::array<std::pair<int, ArenaLeague>, 6> kFloors{{
    {0, ArenaLeague::NOVICE},
    {300, ArenaLeague::BRONZE},
    {600, ArenaLeague::SILVER},
    {1000, ArenaLeague::GOLD},
    {1500, ArenaLeague::PLATINUM},
    {2000, ArenaLeague::ABSOLUTE},
}};

}  // namespace

ArenaLeague LeagueOf(int rating) {
  ArenaLeague league = ArenaLeague::NOVICE;
  for (const auto& [floor, l] : kFloors)
    if (rating >= floor) league = l;
  return league;
}

int LeagueFloor(ArenaLeague league) {
  for (const auto& [floor, l] : kFloors)
    if (l == league) return floor;
  return 0;
}

int RatingChange(double mine, double theirs, double score) {
  // Equal ratings expect 0.5, so a draw between them changes nothing.
  const double expected = 1.0 / (1.0 + std::pow(10.0, (theirs - mine) / 400.0));
  int change = static_cast<int>(std::lround(kArenaK * (score - expected)));
  if (score > 0.5) change = std::max(change, 1);
  if (score < 0.5) change = std::min(change, -1);
  return change;
}

int RatedAfter(int rating, int change) {
  return std::max(0, rating + change);
}

MatchWindow WindowAfter(std::chrono::seconds waited) {
  if (waited >= kAnyoneFitsAfter) return {INT_MAX, INT_MAX};
  const auto s = std::max<long long>(0, waited.count());
  // Whole steps: 45 seconds give 100 + 50 * 4 = 300 rating points and 1 + 2 = 3 levels.
  return {static_cast<int>(100 + 50 * (s / 10)), static_cast<int>(1 + s / 20)};
}

}  // namespace realm::game
