// velmora-realm: the local game server and cloud emulator, and its admin commands.
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "RealmProcess.h"

int main(int argc, char** argv) {
  CLI::App app{"velmora-realm: local game server and cloud emulator on loopback"};
  realm::RealmOptions options;
  std::string dataDir = "velmora-realm-data";
  std::string logLevel = "info";
  std::string storageDir;
  std::string bundleDir = VELMORA_BUNDLE_STORE_DIR;
  app.add_option("--data-dir", dataDir, "Folder of the database, keys and realm.json");
  app.add_option("--port", options.port, "Game HTTP and WebSocket port (0 = a free one)");
  app.add_option("--cloud-port", options.cloudPort, "Cloud emulator port (0 = a free one)");
  app.add_option("--storage-dir", storageDir, "Folder served by the file store")
      ->check(CLI::ExistingDirectory);
  app.add_option("--bundle-dir", bundleDir,
                 "Folder of the built asset bundles, served where the storage folder has no file "
                 "(\"\" for none)");
  app.add_flag("--tls", options.tls, "Serve HTTPS/WSS on the game port (self-signed)");
  app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));

  auto* admin = app.add_subcommand("admin", "Commands against a running realm or its database");
  admin->add_option("--data-dir", dataDir, "Folder of the realm");
  // The command's words are taken exactly as typed: a list option would split a word in brackets
  // at its commas, and a rewards list ('[{"type":"GOLD","count":10}]') is one word.
  admin->allow_extras();
  admin->footer(std::string("Commands: ") + realm::AdminCommands());

  CLI11_PARSE(app, argc, argv);

  // stdout carries the listening line the client reads; logs go to stderr.
  auto logger = spdlog::stderr_color_mt("realm");
  logger->set_pattern("%Y-%m-%dT%H:%M:%S.%e %^%l%$ %v");
  logger->set_level(spdlog::level::from_str(logLevel));
  spdlog::set_default_logger(logger);

  try {
    if (admin->parsed()) return realm::RunAdmin(dataDir, admin->remaining());
    options.dataDir = dataDir;
    options.storageDir = storageDir;
    options.bundleDir = bundleDir;
    return realm::RunRealm(options);
  } catch (const std::exception& e) {
    std::cerr << "velmora-realm: " << e.what() << "\n";
    return 1;
  }
}
