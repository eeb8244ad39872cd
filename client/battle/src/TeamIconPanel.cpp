/*
 * Lists the player's team as ChangeHero entries and keeps them current. The first update with an
 * empty list creates an entry per member from the template, and later ones refresh the existing
 * entries by account id. SetActiveFrame then selects an entry from outside by switching its toggle
 * on.
 */
#include "client/battle/TeamIconPanel.h"

#include "client/battle/BattleController.h"
#include "client/battle/ChangeHero.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"

namespace velmora {

namespace {

// Children already being destroyed are skipped, so a list that is being cleared counts as empty
// and can be built anew.
std::vector<ChangeHero*> Entries(engine::GameObject* content) {
  std::vector<ChangeHero*> out;
  if (content == nullptr) return out;
  for (engine::GameObject* child : content->childObjects())
    if (!child->isDestroying())
      if (auto* entry = child->GetComponent<ChangeHero>()) out.push_back(entry);
  return out;
}

}  // namespace

void TeamIconPanel::OnEnable() {
  UpdateAliasPanel();
}

void TeamIconPanel::UpdateAliasPanel() {
  const auto battle = MainController::battle;
  engine::GameObject* list = content.get();
  if (!battle || list == nullptr) return;
  const std::string me = FireAuth::id.value_or("");
  // The second team is taken whenever the first is absent or does not contain the player, without
  // checking that the player is in it.
  const auto& team =
      battle->firstTeam && battle->firstTeam->Contains(me) ? battle->firstTeam : battle->secondTeam;
  if (!team) return;
  const auto entries = Entries(list);
  if (entries.empty()) {
    engine::GameObject* templ = AliasPref.get();
    if (templ == nullptr) return;
    for (const auto& [id, member] : *team) {
      engine::GameObject& copy = engine::Instantiate(*templ, &list->transform());
      copy.SetActive(true);
      auto* entry = copy.GetComponent<ChangeHero>();
      if (entry == nullptr) continue;
      entry->BatlleController = BatlleController;
      entry->SetUp(member);
      // SetUp has just taken a fallen member's toggle out of its group, so only the others are
      // joined to the shared group here.
      if (auto* t = entry->toggle.get(); t != nullptr && (!member || member->HP != 0))
        t->SetGroup(toggleGroup.get());
    }
    return;
  }
  for (ChangeHero* entry : entries) {
    // Entries made for a null member hold no character and have no id to search by. A member no
    // longer found in the team keeps what was last shown.
    if (!entry->character) continue;
    if (const auto* member = team->Find(entry->character->accountId.value_or("")))
      entry->SetUp(*member);
  }
}

void TeamIconPanel::SetActiveFrame(const std::string& accountId) {
  // Uses the ordinary setter, unlike the silent one in ChangeHero::SetUp, so the toggle's
  // listeners can react to the selection.
  for (ChangeHero* entry : Entries(content.get()))
    if (entry->character && entry->character->accountId == accountId)
      if (auto* t = entry->toggle.get()) t->SetIsOn(true);
}

void TeamIconPanel::Reflect(engine::TypeBuilder& t) {
  t.Field("AliasPref", &TeamIconPanel::AliasPref)
      .Field("content", &TeamIconPanel::content)
      .Field("toggleGroup", &TeamIconPanel::toggleGroup)
      .Field("BatlleController", &TeamIconPanel::BatlleController);
}

}  // namespace velmora
