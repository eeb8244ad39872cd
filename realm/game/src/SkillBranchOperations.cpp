// SetUpSkillBranch: a hero chooses its skill branch once (1 to 8) and from then on knows the
// branch's skills up to its level.
#include <algorithm>

#include "realm/game/GameRoutes.h"

namespace realm::game {

void RegisterSkillBranchOperations(Game& game, OperationRoutes& routes) {
  routes.Handle("SetUpSkillBranch", [&game](const OperationCall& call) {
    const int branch = call.Int32("branchId");
    const bool known = std::any_of(game.content.branches.begin(), game.content.branches.end(),
                                   [branch](const SkillBranch& b) { return b.id == branch; });
    if (!known)
      return Response::Error(400, "no_branch",
                             "There is no skill branch " + std::to_string(branch) + " (1 to 8).");
    const auto hero = game.heroes.Hero(call.accountId);
    if (!hero) return Response::Error(404, "no_hero", "Your account has no hero yet.");
    if (hero->skillsBranch != 0 && hero->skillsBranch != branch)
      return Response::Error(409, "branch_chosen",
                             "Your hero has already chosen its skill branch.");
    if (!game.heroes.SetSkillBranch(call.accountId, branch))
      return Response::Error(404, "no_hero", "Your account has no hero yet.");
    game.realtime.PushHero(call.accountId);
    return Response::Json(200, "true");
  });
}

}  // namespace realm::game
