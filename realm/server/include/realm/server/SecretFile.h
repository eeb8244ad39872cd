#pragma once
// Files holding keys and other secrets: created with mode 0600, written through a temporary
// file and renamed, so a crash leaves the old content or the new one, never half of it.
#include <filesystem>
#include <functional>
#include <string>

namespace realm {

// Writes the content to path atomically with the given permission bits.
// Throws std::runtime_error naming the path on failure.
void WriteFileAtomically(const std::filesystem::path& path, const std::string& content,
                         std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);

// The file's content; when the file does not exist, make() is written there first (0600).
std::string ReadOrCreateSecretFile(const std::filesystem::path& path,
                                   const std::function<std::string()>& make);

// Creates the folder and its missing parents, each one its owner's alone (0700) whatever the
// mode of the folder above; folders that exist are left as they are.
void CreatePrivateFolders(const std::filesystem::path& dir);

// Makes `file` readable and writable by its owner only (0600): created empty when missing,
// its mode narrowed when it exists. Throws std::runtime_error naming the file on failure.
void KeepPrivate(const std::filesystem::path& file);

// The whole file; throws std::runtime_error naming the path when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace realm
