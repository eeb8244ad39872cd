/*
 * Loads the Battle scene whenever an unfinished battle is held and neither that scene nor
 * LoadScene is the active one.
 */
#include "client/battle/BattleLoader.h"

#include "client/core/MainController.h"
#include "engine/core/SceneManager.h"

namespace velmora {

void BattleLoader::Update() {
  const auto& battle = MainController::battle;
  if (!battle || battle->isFinished) return;
  const std::string& shown = engine::SceneManager::GetActiveScene().name();
  if (shown == "Battle" || shown == "LoadScene") return;
  engine::SceneManager::LoadScene("Battle");
}

}  // namespace velmora
