#pragma once
// Potions, elixirs and the quick-slot bar.
//   PotionPictures(SEED_DIR, ITEMS_DIR, SKILLS_DIR): for every entry of SEED_DIR/potions.json a
//   flask in the item bundle (ITEMS_DIR/<id>.png; the liquid's colour follows what it restores or
//   the stat its buff raises, the flask's size and rim its quality) and, for an elixir, the icon
//   of its buff in the skill bundle (SKILLS_DIR/<buff iconId>.png).
//   ConsumableArt(CONTENT_DIR): the battle screen's quick-slot bar (ui/quick_bar.png, nine-sliced),
//   its slot frame (ui/quick_slot.png) and the cooldown shade (ui/cooldown_mask.png). Run by
//   `velmora-artgen --consumables CONTENT_DIR`; its output is committed.
#include <filesystem>

namespace artgen {

bool PotionPictures(const std::filesystem::path& seedDir, const std::filesystem::path& itemsDir,
                    const std::filesystem::path& skillsDir);
bool ConsumableArt(const std::filesystem::path& contentDir);

}  // namespace artgen
