#pragma once
// The command line of the `velmora` executable (the game itself; subcommands such as `wire` add
// their own options).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace velmora {

struct GameOptions {
  bool headless = false;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> configFile;
  std::vector<std::string> assignments;  // --set KEY=VALUE, in order
  std::string scene = "Auth";
  std::optional<int> frames;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::uint16_t> driverPort;
};

// Adds the game's options to the top level of the command line.
void AddGameOptions(CLI::App& app, GameOptions& options);

}  // namespace velmora
