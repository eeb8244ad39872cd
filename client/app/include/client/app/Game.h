#pragma once
// Runs the game: resolves the folders, opens the log, preferences and credential store, reads the
// configuration, opens the window (resizable, high-DPI, real clock, sound) unless headless (a
// 1280x720 software frame, the virtual clock, silent), loads the first scene and drives the frame
// loop: --frames N runs N frames first; then --driver serves the driver (frames run only when it
// steps them) until `quit`; without either, frames run until the window closes, or (headless)
// are paced to real time until SIGINT or SIGTERM. --screenshot then writes the last frame as PNG.
// Returns the process exit status: 0 done, 1 a failure at run time, 2 a usage problem (bad
// configuration, no display for a window).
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
