#pragma once
// The skills screen's branch emblems (content/icons/branch_1 .. branch_8.png): a gold-rimmed
// heater shield in the branch's colour with the sign of its class.
//   velmora-artgen --character CONTENT_DIR
#include <filesystem>

namespace artgen {

// False (with a message on standard error) when a file cannot be written.
bool CharacterArt(const std::filesystem::path& contentDir);

}  // namespace artgen
