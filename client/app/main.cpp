// The `velmora` executable: the game, and its subcommands.
#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>

#include "client/app/Game.h"
#include "client/app/GameOptions.h"
#include "protocol/Json.h"

int main(int argc, char** argv) {
  CLI::App app{"Velmora, a 2D fantasy role-playing game"};
  velmora::GameOptions options;
  velmora::AddGameOptions(app, options);

  // A subcommand (`velmora NAME ...`) adds itself here and sets `subcommand` from its callback;
  // without one, the game runs.
  std::function<int()> subcommand;
  app.require_subcommand(0, 1);

  // velmora wire TYPE [--list] [--ignore-nulls] [--indent] < record.json
  struct {
    std::string type;
    bool list = false, ignoreNulls = false, indent = false;
  } wire;
  CLI::App* wireCommand = app.add_subcommand(
      "wire", "Decode JSON from standard input as a wire record and write it back");
  wireCommand->add_option("TYPE", wire.type, "Record name, e.g. Battle or VelmoraCharacter")
      ->required();
  wireCommand->add_flag("--list", wire.list, "The input is a list of TYPE");
  wireCommand->add_flag("--ignore-nulls", wire.ignoreNulls, "Leave out null values");
  wireCommand->add_flag("--indent", wire.indent, "Indent the output");
  wireCommand->callback([&] {
    subcommand = [&] {
      return velmora::RunWireTool(wire.type, wire.list, wire.ignoreNulls, wire.indent, std::cin,
                                  std::cout, std::cerr);
    };
  });

  CLI11_PARSE(app, argc, argv);
  if (subcommand) return subcommand();
  return velmora::RunGame(options, velmora::ProcessEnvironment(), std::cout, std::cerr);
}
