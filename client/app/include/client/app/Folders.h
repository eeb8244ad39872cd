#pragma once
// Where the game keeps its files: the data folder (preferences, protected credentials, logs,
// reports), the configuration folder (config.json, read at start when present) and the cache
// folder (downloaded asset packs). By default the XDG base folders: $XDG_DATA_HOME/velmora,
// $XDG_CONFIG_HOME/velmora and $XDG_CACHE_HOME/velmora, falling back to ~/.local/share,
// ~/.config and ~/.cache; relative XDG values are ignored, as the XDG rules ask.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velmora {

struct Folders {
  std::filesystem::path data;
  std::filesystem::path config;
  std::filesystem::path cache;
};

// Reads an environment variable; nothing when unset.
using Environment = std::function<std::optional<std::string>(const char* name)>;
Environment ProcessEnvironment();

// `dataDir` replaces the data folder. Returns nothing, with `error` set, when a folder cannot be
// named (no HOME and no XDG variable).
std::optional<Folders> ResolveFolders(const std::optional<std::filesystem::path>& dataDir,
                                      const Environment& env, std::string& error);

// Creates the folders; the data folder is made readable by the user only. Returns an error, or "".
std::string CreateFolders(const Folders& folders);

}  // namespace velmora
