#pragma once
// The chat, friends and mail pictures of the social screens (content/icons/social/...): the
// chat bubbles, the friends' figures, the envelope, the online dot, the party leader's crown and
// the unread badge.
//   velmora-artgen --social CONTENT_DIR
#include <filesystem>

namespace artgen {

// Draws the pictures into CONTENT_DIR/icons/social; false (with a message on standard error)
// when a file cannot be written.
bool SocialArt(const std::filesystem::path& contentDir);

}  // namespace artgen
