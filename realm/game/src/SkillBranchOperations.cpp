// Skill branches: choosing one (the first choice free, a change for crystals), the branch's
// skills with what the hero has learned of them, learning and upgrading a skill for gold.
#include <algorithm>

#include "protocol/Json.h"
#include "realm/game/CharacterRules.h"
#include "realm/game/CharacterStore.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/HeroSkills.h"
#include "realm/game/OperationGuards.h"

namespace realm::game {

namespace {

// Returns a pointer into content, or null for an unknown id; it owns nothing.
const SkillBranch* FindBranch(const Content& content, int id) {
  const auto it = std::find_if(content.branches.begin(), content.branches.end(),
                               [id](const SkillBranch& b) { return b.id == id; });
  return it == content.branches.end() ? nullptr : &*it;
}

const SkillTemplate* FindSkill(const Content& content, std::int64_t id) {
  for (const auto& b : content.branches)
    for (const auto& s : b.skills)
      if (s.id == id) return &s;
  return nullptr;
}

Response NoBranch(int branch) {
  return Response::Error(400, "no_branch",
                         "There is no skill branch " + std::to_string(branch) + " (1 to 8).");
}

Response ChooseBranch(Game& game, const OperationCall& call) {
  if (auto refused = RefuseForeignBody(call)) return std::move(*refused);
  const int branch = call.Int32("branchId");
  if (!FindBranch(game.content, branch)) return NoBranch(branch);
  const auto hero = game.heroes.Hero(call.accountId);
  if (!hero) return Response::Error(404, "no_hero", "Your account has no hero yet.");
  // Asking for the current branch succeeds at once, before the battle check and the price, so a
  // repeated request costs nothing.
  if (hero->skillsBranch == branch) return Response::Json(200, "true");
  if (Fighting(game, call.accountId))
    return Response::Error(409, "in_battle", "The skill branch cannot change during a battle.");
  // A hero at branch 0 pays 0; one moving from branch 2 to 5 pays kBranchChangeCrystals.
  const int cost = hero->skillsBranch == 0 ? 0 : kBranchChangeCrystals;
  // The balance comes from the hero read above. If it covers the cost, SetBranch still has to
  // succeed, and a false from it gives the same refusal.
  if (hero->crystals < cost ||
      !CharacterStore(game.realm.db).SetBranch(call.accountId, branch, cost))
    return Response::Error(409, "not_enough_crystals",
                           "Not enough crystals: a change of branch costs " + std::to_string(cost) +
                               ", you have " + std::to_string(hero->crystals) + ".");
  game.realtime.PushHero(call.accountId);
  return Response::Json(200, "true");
}

// Reads only and needs no hero: with nothing learned, CharacterSkills is present but empty.
Response BranchSkills(Game& game, const OperationCall& call) {
  const int id = call.Int32("branchId");
  const SkillBranch* branch = FindBranch(game.content, id);
  if (branch == nullptr) return NoBranch(id);
  const auto learned = CharacterStore(game.realm.db).LearnedSkills(call.accountId);
  velmora::SkillsBranchResponse answer;
  answer.code = velmora::Code::SUCCESS;
  answer.SkillList.emplace();
  answer.CharacterSkills.emplace();
  for (const auto& t : branch->skills) {
    // Each skill is listed at level 0, and a learned one is added again to CharacterSkills at its
    // own level. With three skills and one learned at level 2, the lists hold three entries and
    // one.
    answer.SkillList->push_back(SkillRecord(t, 0));
    if (const auto it = learned.find(t.id); it != learned.end() && it->second >= 1)
      answer.CharacterSkills->push_back(SkillRecord(t, it->second));
  }
  return Response::Json(200, velmora::Encode(answer));
}

Response LearnSkill(Game& game, const OperationCall& call) {
  if (auto refused = RefuseForeignBody(call)) return std::move(*refused);
  const std::int64_t id = call.Int64("skillId");
  const bool firstLearn = call.Bool("firstLearn");
  const SkillTemplate* skill = FindSkill(game.content, id);
  if (skill == nullptr)
    return Response::Error(404, "no_skill", "There is no skill " + std::to_string(id) + ".");
  const auto hero = game.heroes.Hero(call.accountId);
  if (!hero) return Response::Error(404, "no_hero", "Your account has no hero yet.");
  if (Fighting(game, call.accountId))
    return Response::Error(409, "in_battle", "Skills cannot be learned during a battle.");
  CharacterStore store(game.realm.db);
  const auto learned = store.LearnedSkills(call.accountId);
  const auto it = learned.find(id);
  // A stored level below 1 counts as not learned, the same rule BranchSkills applies.
  const std::optional<int> level =
      it != learned.end() && it->second >= 1 ? std::optional<int>(it->second) : std::nullopt;
  // CheckLearn judges the request against the values read above, before anything is written.
  if (const auto refusal =
          CheckLearn(*skill, hero->lvl, hero->skillsBranch, hero->gold, level, firstLearn))
    return Response::Error(refusal->status, refusal->code, refusal->text);
  // An unlearned skill goes to level 1 and a level 2 skill to 3. The price is taken from the level
  // being left, so those cases use UpgradeCost with 0 and 2.
  const int next = level.value_or(0) + 1;
  if (!store.SetSkillLevel(call.accountId, id, next, UpgradeCost(*skill, level.value_or(0))))
    return Response::Error(409, "not_enough_gold", "Not enough gold.");
  // Reached only after the new level is stored, so a refused request pushes nothing.
  game.realtime.PushHero(call.accountId);
  return Response::Json(200, velmora::EncodeAs(SkillRecord(*skill, next)));
}

}  // namespace

// The handlers capture game by reference, so it must outlive the routes. Each is registered under
// the exact string given here, which is separate from the function's name.
void RegisterSkillBranchOperations(Game& game, OperationRoutes& routes) {
  routes.Handle("SetUpSkillBranch",
                [&game](const OperationCall& call) { return ChooseBranch(game, call); });
  routes.Handle("GetBranchSkills",
                [&game](const OperationCall& call) { return BranchSkills(game, call); });
  routes.Handle("UpgradeSkiil",
                [&game](const OperationCall& call) { return LearnSkill(game, call); });
}

}  // namespace realm::game
