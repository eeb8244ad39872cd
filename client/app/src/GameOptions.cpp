/*
 * Binds the command line's options to the fields of a GameOptions, which must stay alive until
 * parsing is done because the parser writes straight into it.
 */
#include "client/app/GameOptions.h"

#include <CLI/CLI.hpp>

namespace velmora {

void AddGameOptions(CLI::App& app, GameOptions& o) {
  app.add_flag("--headless", o.headless, "Run without a window, on the virtual clock");
  app.add_option("--data-dir", o.dataDir,
                 "Folder of preferences, credentials and logs (default $XDG_DATA_HOME/velmora)");
  app.add_option("--config", o.configFile, "A JSON file of configuration values")
      ->check(CLI::ExistingFile);
  // Each --set takes exactly one value, so a following word is not drawn into the list; two
  // assignments need the flag twice.
  app.add_option("--set", o.assignments,
                 "A configuration value, KEY=VALUE (repeatable; e.g. serverURL=http://...)")
      ->allow_extra_args(false);
  app.add_option("--scene", o.scene, "The first scene to load")->capture_default_str();
  app.add_option("--frames", o.frames, "Run this many frames, then quit")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--screenshot", o.screenshot, "Write a PNG picture of the last frame");
  app.add_option("--driver", o.driverPort,
                 "Serve the automation driver on 127.0.0.1:PORT (0 picks a free port)")
      ->check(CLI::Range(0, 65535));
}

}  // namespace velmora
