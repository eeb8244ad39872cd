#pragma once
// The skills screen's branch emblems (content/icons/branch_1 .. branch_8.png): a gold-rimmed
// heater shield in the branch's colour with the sign of its class.
//   velmora-artgen --character CONTENT_DIR
#include <filesystem>
#include <set>

namespace artgen {

// False (with a message on standard error) when a file cannot be written.
bool CharacterArt(const std::filesystem::path& contentDir);
// The world map's walk frames of every hero look: SKINS_DIR/WalkN_<down|up|left|right>_<0..3>.png.
bool WalkFrames(const std::set<int>& heroSkins, const std::filesystem::path& skinsDir);

}  // namespace artgen
