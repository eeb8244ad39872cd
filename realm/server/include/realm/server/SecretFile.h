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

// The whole file; throws std::runtime_error naming the path when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace realm
