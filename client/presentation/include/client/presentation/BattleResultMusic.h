#pragma once
// BattleResultMusic: on the battle's result window; when the window is shown it has the music
// player play the victory tune (VictoryMusic) when the player's team won the battle held now, the
// defeat tune (DefeatMusic) when it lost or nobody won. The next screen's music follows as usual.
// Main thread only.
#include <string>

#include "engine/core/Component.h"

namespace velmora {

class BattleResultMusic : public engine::Component {
 public:
  int VictoryMusic = 6;
  int DefeatMusic = 15;
  std::string outcome;  // "WIN", "LOSE", "DRAW" or empty: what the tune was chosen for

  // The held battle's outcome for the signed-in player; empty without a finished battle.
  static std::string Outcome();

  void OnEnable() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
