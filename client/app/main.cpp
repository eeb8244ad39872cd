// The `velmora` executable: the game, and its subcommands.
#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>

#include "client/app/Game.h"
#include "client/app/GameOptions.h"

int main(int argc, char** argv) {
  CLI::App app{"Velmora, a 2D fantasy role-playing game"};
  velmora::GameOptions options;
  velmora::AddGameOptions(app, options);

  // A subcommand (`velmora NAME ...`) adds itself here and sets `subcommand` from its callback;
  // without one, the game runs.
  std::function<int()> subcommand;
  app.require_subcommand(0, 1);

  CLI11_PARSE(app, argc, argv);
  if (subcommand) return subcommand();
  return velmora::RunGame(options, velmora::ProcessEnvironment(), std::cout, std::cerr);
}
