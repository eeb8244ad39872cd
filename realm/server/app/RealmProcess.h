#pragma once
// The two faces of the velmora-realm executable: the realm itself and its admin commands.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace realm {

struct RealmOptions {
  std::filesystem::path dataDir;
  std::filesystem::path storageDir;  // empty: data-dir/storage
  std::filesystem::path bundleDir;   // built asset bundles served behind storageDir
  std::uint16_t port = 8001;         // game HTTP and the socket "/test"
  std::uint16_t cloudPort = 8002;    // cloud emulator
  bool tls = false;                  // HTTPS/WSS on the game port
};

// Serves until SIGINT/SIGTERM; returns the exit status.
int RunRealm(const RealmOptions& options);

// Runs one admin command against the realm of dataDir (or its database when it is not running
// and the command only reads). Prints readable text; returns the exit status.
int RunAdmin(const std::filesystem::path& dataDir, const std::vector<std::string>& command);
// The admin commands and their words, one line, for the usage texts.
const char* AdminCommands();

}  // namespace realm
