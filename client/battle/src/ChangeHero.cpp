/*
 * Shows one team member as a selectable entry with portrait, health bar and name, and writes the
 * chosen member's account id to the battle screen. SetUp can be called repeatedly with newer
 * records, while SetTarget uses the character stored by the last one.
 */
#include "client/battle/ChangeHero.h"

#include <string>

#include "client/battle/BattleController.h"
#include "client/presentation/AssetsStorage.h"
#include "engine/core/GameObject.h"

namespace velmora {

void ChangeHero::SetUp(Ptr<VelmoraCharacter> member) {
  if (!member) return;
  character = member;
  // The portrait is created under the frame, so repeating this on each refresh would stack copies.
  // The flag is set even when no portrait came back, so loading is tried once.
  if (!avatarLoaded_) {
    if (engine::GameObject* frame = Avatar.get()) {
      if (engine::GameObject* portrait =
              AssetsStorage::GetAvatar(std::to_string(member->avatarId), &frame->transform()))
        portrait->transform().SetLocalPosition({0, 0, 0});
    }
    avatarLoaded_ = true;
  }
  if (auto* health = Health.get()) {
    health->SetMaxValue(static_cast<float>(member->maxHP));
    health->value = static_cast<float>(member->HP);
  }
  if (auto* name = Name.get()) name->text = member->name.value_or("");
  if (member->HP == 0)
    if (auto* t = toggle.get()) {
      // A fallen member leaves the toggle group before being switched off, and the silent setter
      // keeps the change from being reported to listeners.
      t->SetGroup(nullptr);
      t->SetIsOnWithoutNotify(false);
      t->interactable = false;
    }
}

void ChangeHero::SetTarget(bool on) {
  // Switching off is ignored, so the last chosen alias stays until another entry is switched on.
  if (!on || !character) return;
  if (BattleController* screen = BatlleController.get())
    screen->ManualAlias = character->accountId.value_or("");
}

void ChangeHero::Reflect(engine::TypeBuilder& t) {
  t.Field("Avatar", &ChangeHero::Avatar)
      .Field("Health", &ChangeHero::Health)
      .Field("Name", &ChangeHero::Name)
      .Field("toggle", &ChangeHero::toggle)
      .Field("BatlleController", &ChangeHero::BatlleController);
  t.Method("SetTarget", &ChangeHero::SetTarget);
}

}  // namespace velmora
