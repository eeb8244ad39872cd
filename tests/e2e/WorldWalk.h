#pragma once
// Walking the world map through the automation driver: a tap on a map cell, the cell the hero
// stands on, and a walk to a cell. The walk runs on the game's own clock (a count of frames), as
// the hero's pace is a rule of the game, not a wait for the realm.
#include <string>
#include <utility>

#include "GameProcess.h"

namespace velmora_e2e {

constexpr float kCell = 0.4f;  // world units per map cell

// The driver command that taps the centre of map cell (x, y).
inline std::string TapCell(int x, int y) {
  return R"({"cmd":"tap","space":"world","x":)" + std::to_string((x + 0.5f) * kCell) + R"(,"y":)" +
         std::to_string((y + 0.5f) * kCell) + "}";
}

// The map cell under the hero, or (9999, 9999) while there is no hero on a map.
inline std::pair<int, int> HeroCell(GameProcess& game) {
  auto d = game.Call(R"({"cmd":"position","path":"Player","grid":"World/Ground"})");
  if (!d["ok"].GetBool()) return {9999, 9999};
  return {d["result"]["cell"]["x"].GetInt(), d["result"]["cell"]["y"].GetInt()};
}

// Taps the cell and runs frames until the hero stands on it, then on to the cell's centre.
inline bool WalkTo(GameProcess& game, int x, int y) {
  if (game.Do(TapCell(x, y)) != "") return false;
  for (int i = 0; i < 200; ++i) {
    if (HeroCell(game) == std::make_pair(x, y)) {
      game.Do(R"({"cmd":"step","frames":30})");
      return true;
    }
    game.Do(R"({"cmd":"step","frames":10})");
  }
  return false;
}

}  // namespace velmora_e2e
