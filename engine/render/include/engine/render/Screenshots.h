#pragma once
// Screenshots a player takes (F12): the current frame, without the frame counter or toasts, as a
// PNG in the user's pictures folder. Main thread only.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine::render {

// Reads an environment variable; nothing when unset.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

// The user's pictures folder, as the XDG user folders name it: $XDG_PICTURES_DIR, else the
// XDG_PICTURES_DIR line of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), else
// ~/Pictures. Empty when HOME is unset and nothing names an absolute folder.
std::filesystem::path PicturesFolder(const EnvironmentReader& env);
std::filesystem::path PicturesFolder();

// "velmora-2026-12-25_14-03-07.png", with "-2", "-3" … added when that file exists in `folder`.
std::filesystem::path ScreenshotName(const std::filesystem::path& folder,
                                     std::chrono::system_clock::time_point when);

// Draws the current tree and writes it into `folder` (made when missing). The file written, or
// empty with the reason in *error.
std::filesystem::path SaveScreenshotIn(const std::filesystem::path& folder, std::string* error);

}  // namespace engine::render
