/*
 * Turns the keys typed in a frame into the clicks a player could make on the battle screen: block
 * and hit toggles, skill buttons, teammate entries and the closing or confirming step. Typed
 * characters are handled one by one, then Return is polled once. Nothing is read until the
 * controller has finished its setup, and hidden or non-interactable controls are left alone, as
 * they would be under the mouse.
 */
#include "client/battle/BattleKeys.h"

#include <cctype>
#include <string_view>

#include "client/battle/BattleController.h"
#include "client/battle/BattleSkill.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Toggle.h"

namespace velmora {

namespace {

// The order fixes the keys: index 2, Chest, answers to 3, e and d alike.
constexpr const char* kParts[] = {"Head", "Neck", "Chest", "Belt", "Legs"};

// Switches on the part's toggle of a shown group, as a click would.
void Choose(engine::ui::ToggleGroup* group, int part) {
  if (group == nullptr || !group->gameObject().activeInHierarchy()) return;
  for (engine::GameObject* child : group->gameObject().childObjects())
    if (child->name() == kParts[part])
      if (auto* t = child->GetComponent<engine::ui::Toggle>(); t != nullptr && t->interactable)
        t->SetIsOn(true);
}

// Switches on the n-th living teammate's entry of the picker, as a click would.
void PickTeammate(engine::GameObject& picker, int n) {
  auto entries = picker.GetComponentsInChildren<engine::ui::Toggle>();
  if (n < static_cast<int>(entries.size()) && entries[n]->interactable) entries[n]->SetIsOn(true);
}

void Press(engine::GameObject* object) {
  if (object == nullptr || !object->activeInHierarchy()) return;
  if (auto* button = object->GetComponent<engine::ui::Button>(); button && button->interactable)
    button->onClick.Invoke();
}

}  // namespace

void BattleKeys::Update() {
  auto* screen = GetComponent<BattleController>();
  if (screen == nullptr || !screen->InitFinished) return;
  engine::GameObject* picker = screen->AliasPanel.get();
  const bool watching = picker != nullptr && picker->activeInHierarchy();
  for (char c : engine::Input::inputString()) {
    const char k = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An open picker takes the digits from the block toggles; 3 then means entry 2.
    if (watching && k >= '1' && k <= '9') PickTeammate(*picker, k - '1');
    if (!watching && k >= '1' && k <= '5') Choose(screen->toggleGroupBlock.get(), k - '1');
    if (const auto i = std::string_view("qwert").find(k); i != std::string_view::npos)
      Choose(screen->toggleGroupHit.get(), static_cast<int>(i));
    if (const auto i = std::string_view("asdfg").find(k); i != std::string_view::npos)
      Choose(screen->secondWeapontoggleGroupHit.get(), static_cast<int>(i));
    // Skill keys start at 6, so 8 presses index 2; a key beyond the list is ignored.
    if (k >= '6' && k <= '9') {
      const auto buttons = screen->SkillButtons();
      if (static_cast<std::size_t>(k - '6') < buttons.size())
        Press(&buttons[static_cast<std::size_t>(k - '6')]->gameObject());
    }
  }
  if (!engine::Input::GetKeyDown(engine::KeyCode::Return)) return;
  // An open result window has the first claim on Return, before the ready button.
  engine::GameObject* result = screen->afterBattleWindow.get();
  if (result != nullptr && result->activeInHierarchy())
    screen->CloseBattleScene();
  else
    Press(screen->readyButton.get());
}

}  // namespace velmora
