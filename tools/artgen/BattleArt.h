#pragma once
// The battle screen's art: the arena background ("Background/Battle"), the hit, critical, block,
// magic-hit and death effects ("Effects/Hit" ...), and the frames of every battle figure: a strip
// "Skins/N_Clip" per animator clip (Idle, Ready, Attack, Jab, Cast, Victory, Hurt, Die) beside
// the figure's own picture. Monster figures are redrawn larger and facing left, toward the hero.
#include <filesystem>
#include <set>

namespace artgen {

bool BattleArt(const std::set<int>& heroSkins, const std::set<int>& monsters,
               const std::filesystem::path& resources);

}  // namespace artgen
