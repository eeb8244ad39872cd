#pragma once
// Files that hold the player's secrets (stored preferences, the protected credential store) and
// the folders made for them: only their owner may read them, whatever the umask or the mode of
// the folder above.
#include <filesystem>

namespace engine {

// Creates the folder and its missing parents, each one its owner's alone (0700) whatever the
// mode of the folder above; folders that exist are left as they are.
// Returns false when one cannot be made.
bool CreatePrivateFolders(const std::filesystem::path& dir);

// Makes `file` readable and writable by its owner only (0600): created empty when missing,
// its mode narrowed when it exists. Returns false when it cannot.
bool KeepPrivate(const std::filesystem::path& file);

}  // namespace engine
