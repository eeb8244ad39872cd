/*
 * Gives buttons that have no click sound a ButtonClickSound. Sweep covers the buttons found at
 * Start and after a scene load, while those announced by the awakened signal queue in woken_ until
 * Update handles them. Both ways end in Give, which leaves a button that already has the component
 * alone.
 */
#include "client/presentation/ButtonSounds.h"

#include "client/presentation/ButtonClickSound.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

namespace velmora {

void ButtonSounds::Awake() {
  engine::SceneManager::sceneLoaded().Connect(*this, [this](const engine::Scene&) { Sweep(); });
  // A button may wake while its object is still being put together: its click comes a frame on.
  engine::ui::Button::awakened().Connect(
      *this, [this](engine::ui::Button& button) { woken_.emplace_back(&button); });
}

void ButtonSounds::Start() {
  Sweep();
}

void ButtonSounds::Update() {
  if (woken_.empty()) return;
  // The queue is taken out first, so a button that wakes during the loop joins the next batch
  // instead of changing the list being walked.
  const auto woken = std::move(woken_);
  woken_.clear();
  for (const auto& button : woken)
    if (engine::ui::Button* b = button.get()) Give(*b);
}

int ButtonSounds::Sweep() {
  int given = 0;
  for (engine::ui::Button* button :
       engine::GameObject::FindObjectsOfType<engine::ui::Button>(true)) {
    if (button == nullptr || button->GetComponent<ButtonClickSound>() != nullptr) continue;
    Give(*button);
    ++given;
  }
  return given;
}

void ButtonSounds::Give(engine::ui::Button& button) {
  engine::GameObject& o = button.gameObject();
  if (o.GetComponent<ButtonClickSound>() != nullptr) return;
  auto& click = o.AddComponent<ButtonClickSound>();
  click.SoundId = ClickSound;
  click.isClosedButton = true;
}

void ButtonSounds::Reflect(engine::TypeBuilder& t) {
  t.Field("ClickSound", &ButtonSounds::ClickSound);
  t.Method("Sweep", &ButtonSounds::Sweep);
}

}  // namespace velmora
