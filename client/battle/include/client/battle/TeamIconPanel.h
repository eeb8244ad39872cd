#pragma once
// TeamIconPanel: the teammate picker on the battle screen's AliasPanel. It lists my team (one
// ChangeHero entry per member, made from AliasPref under `content`, their toggles in one group)
// and refreshes the entries from the held battle. Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Toggle.h"

namespace velmora {

class BattleController;

class TeamIconPanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> AliasPref;
  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::ui::ToggleGroup> toggleGroup;
  engine::Ref<BattleController> BatlleController;

  void UpdateAliasPanel();
  void SetActiveFrame(const std::string& accountId);

  void OnEnable() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
