#pragma once
// The arena's numbers: the league of a rating, the rating change after an arena battle (an Elo
// rule), and how far apart in rating and level two waiting players may be matched once they have
// waited a while (the window widens with the wait).
#include <chrono>

#include "protocol/Enums.h"

namespace realm::game {

// How much one battle can move a rating.
inline constexpr int kArenaK = 32;

// NOVICE below 300, BRONZE from 300, SILVER from 600, GOLD from 1000, PLATINUM from 1500,
// ABSOLUTE from 2000.
velmora::ArenaLeague LeagueOf(int rating);
// The lowest rating of a league.
int LeagueFloor(velmora::ArenaLeague league);

// The change of a rating `mine` after a battle against `theirs` (a team's mean rating) with
// `score` 1 for a win, 0.5 for a draw and 0 for a loss: K × (score − expected), expected =
// 1 / (1 + 10^((theirs − mine) / 400)), rounded to the nearest point; a win gains at least 1 and
// a loss costs at least 1.
int RatingChange(double mine, double theirs, double score);
// The rating after the change; never below 0.
int RatedAfter(int rating, int change);

// How far apart two waiting players may be.
struct MatchWindow {
  int rating = 0;
  int levels = 0;
  bool operator==(const MatchWindow&) const = default;
};
// 100 rating points and 1 level at first; +50 points every 10 s and +1 level every 20 s of
// waiting; after 120 s anyone fits.
MatchWindow WindowAfter(std::chrono::seconds waited);
inline constexpr std::chrono::seconds kAnyoneFitsAfter{120};

}  // namespace realm::game
