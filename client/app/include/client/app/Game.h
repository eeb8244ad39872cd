#pragma once
// Runs the game: resolves the folders, opens the log, preferences and credential store, reads the
// configuration, loads the first scene and drives the frame loop (headless for --frames N or
// paced to real time; with --driver only when the driver steps it). Returns the process exit
// status: 0 done, 1 a failure at run time, 2 a usage problem (such as no display for a window).
#include <iosfwd>

#include "client/app/Folders.h"
#include "client/app/GameOptions.h"

namespace velmora {

int RunGame(const GameOptions& options, const Environment& env, std::ostream& out,
            std::ostream& err);

}  // namespace velmora
