// velmora-wire TYPE [--list] [--ignore-nulls] [--indent] < record.json
#include <iostream>
#include <string_view>

#include "client/net/Json.h"

int main(int argc, char** argv) {
  std::string_view type;
  bool list = false, ignoreNulls = false, indent = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--list") {
      list = true;
    } else if (arg == "--ignore-nulls") {
      ignoreNulls = true;
    } else if (arg == "--indent") {
      indent = true;
    } else if (type.empty() && !arg.starts_with("--")) {
      type = arg;
    } else {
      // A second plain word or an unknown option empties the type and ends the loop, so the check
      // below prints the usage even after a valid TYPE: "Hero --lists" returns 64 without reading
      // the input.
      type = {};
      break;
    }
  }
  if (type.empty()) {
    std::cerr << "usage: velmora-wire TYPE [--list] [--ignore-nulls] [--indent] < record.json\n";
    return 64;
  }
  return velmora::RunWireTool(type, list, ignoreNulls, indent, std::cin, std::cout, std::cerr);
}
