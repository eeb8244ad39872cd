#pragma once
// One authenticated operation call, as the game module's handlers receive it.
#include <string>

#include "realm/game/GameModule.h"

namespace realm::game {

struct GameModule::Call {
  const Request& request;
  std::string accountId;
};

}  // namespace realm::game
