#pragma once
// The game module's tables: heroes, their items and consumables, explored cells, mail, session
// tokens and the locations' win counters. Steps for realm::Migrate under the name "game".
#include <string>
#include <vector>

namespace realm::game {

inline constexpr const char* kModuleName = "game";
const std::vector<std::string>& SchemaSteps();

}  // namespace realm::game
