#pragma once
// Characteristics: the character sheet. One label per value of the hero record, re-read every
// frame from MainController::character (nothing while there is none), and the hero's figure in
// `Skin`, hidden while a window of `WindowList` is shown. Main thread only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace velmora {

class Characteristics : public engine::Component {
 public:
  using Label = engine::Ref<engine::ui::Text>;
  Label Strength, Agility, Intuition, Wisdom, Vitality, Intelligence, Points;
  Label hp, mp, attack, mattack, armor, block, criticalReduction, criticalPowerReduction,
      armorreduction, evasion, accuracy, critical, criticalPower, counterattack, parry, mcritical,
      mcriticalpower, marmor, renewalSkill;
  engine::Ref<engine::GameObject> Skin;
  std::vector<engine::Ref<engine::GameObject>> WindowList;

  // Rebuilds the figure for another look.
  void UpdateSkin(int avatarId);

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void MakeFigure(int avatarId);
};

}  // namespace velmora
