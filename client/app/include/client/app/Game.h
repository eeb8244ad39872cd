#pragma once
// Runs the game: resolves the folders, opens the log, preferences and credential store, reads the
// configuration, loads the first scene and drives the frame loop: --frames N runs N frames
// first; then --driver serves the driver (frames run only when it steps them) until `quit`;
// without either, headless frames are paced to real time until SIGINT or SIGTERM. Returns the
// process exit status: 0 done, 1 a failure at run time, 2 a usage problem (bad configuration, no
// display for a window).
//
// Configuration values (engine::Settings), later sources replacing earlier ones: contentRoot
// (the built-in content folder), dataDir, configDir and cacheDir, then config.json of the
// configuration folder when present, the --config file, and each --set in order.
#include <iosfwd>

#include "client/app/Folders.h"
#include "client/app/GameOptions.h"

namespace velmora {

int RunGame(const GameOptions& options, const Environment& env, std::ostream& out,
            std::ostream& err);

}  // namespace velmora
