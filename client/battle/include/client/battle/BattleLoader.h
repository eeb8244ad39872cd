#pragma once
// BattleLoader: sits on every screen from which a battle can start. Each frame it opens the
// battle screen ("Battle") when the global game state holds an unfinished battle and the screen
// shown is neither "Battle" nor the loading screen, so a battle pushed by the server opens the
// battle screen from anywhere. Main thread only.
#include "engine/core/Component.h"

namespace velmora {

class BattleLoader : public engine::Component {
 public:
  void Update() override;
  static void Reflect(engine::TypeBuilder&) {}
};

}  // namespace velmora
