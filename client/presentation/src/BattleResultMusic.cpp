/*
 * Picks the music for a finished battle: when enabled, it stores the outcome as seen from the
 * local account id, then loads VictoryMusic for a win and DefeatMusic for a loss or a draw.
 */
#include "client/presentation/BattleResultMusic.h"

#include "client/presentation/MusicController.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"

namespace velmora {

std::string BattleResultMusic::Outcome() {
  const auto& battle = state::MainController::battle;
  if (!battle || !battle->isFinished) return "";
  const std::string me = state::FireAuth::id.value_or("");
  // An account that firstTeam does not contain, or a missing firstTeam, counts as team 2, so
  // winnerTeam 2 then gives WIN.
  const int myTeam = battle->firstTeam && battle->firstTeam->Contains(me) ? 1 : 2;
  if (battle->winnerTeam == 0) return "DRAW";
  return battle->winnerTeam == myTeam ? "WIN" : "LOSE";
}

void BattleResultMusic::OnEnable() {
  outcome = Outcome();
  if (outcome.empty()) return;
  auto* music = engine::GameObject::FindObjectOfType<MusicController>(true);
  if (music == nullptr) return;
  music->LoadSoundClip(outcome == "WIN" ? VictoryMusic : DefeatMusic);
}

void BattleResultMusic::Reflect(engine::TypeBuilder& t) {
  t.Field("VictoryMusic", &BattleResultMusic::VictoryMusic)
      .Field("DefeatMusic", &BattleResultMusic::DefeatMusic)
      .Field("outcome", &BattleResultMusic::outcome);
}

}  // namespace velmora
