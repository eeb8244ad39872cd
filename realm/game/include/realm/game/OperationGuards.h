#pragma once
// Checks shared by the character sheet's operations.
#include <optional>
#include <string_view>

#include "realm/game/GameRoutes.h"

namespace realm::game {

// Operations whose text body names the account they act for: the body must be the caller's own.
inline std::optional<Response> RefuseForeignBody(const OperationCall& call) {
  if (call.request.body == call.accountId) return std::nullopt;
  return Response::Error(400, "bad_body", "The body must be your account id.");
}

// The hero fights a battle now (a finished battle writes its level, points, health and mana
// back, so those must not change meanwhile).
inline bool Fighting(const Game& game, std::string_view accountId) {
  const auto hero = game.Hero(accountId);
  return hero && hero->onBattle;
}

}  // namespace realm::game
