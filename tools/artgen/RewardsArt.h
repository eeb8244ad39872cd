#pragma once
// The pictures of the rewards screen (content/icons/rewards/...): a chest per item quality, closed
// and open; the reward icons (gold, crystals, experience, keys per quality); the daily calendar's
// day cards (open and claimed), today's frame and the claimed seal; the premium crown; the
// hourglass of the timers and the video sign.
//   velmora-artgen --rewards CONTENT_DIR
#include <filesystem>

namespace artgen {

// Draws the pictures into CONTENT_DIR/icons/rewards (the card and frame pictures with their
// slicing borders); false (with a message on standard error) when a file cannot be written.
bool RewardsArt(const std::filesystem::path& contentDir);

}  // namespace artgen
