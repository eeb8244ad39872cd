#pragma once
// The art around a battle's end and the arena: the result window's banner, fireworks and coin
// ("Results/Banner", "Results/Firework", "Results/Coin") and a badge per arena league
// ("Results/League_NOVICE" ... "Results/League_ABSOLUTE").
#include <filesystem>

namespace artgen {

bool BattleFlowArt(const std::filesystem::path& resources);

}  // namespace artgen
