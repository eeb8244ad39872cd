#include "client/presentation/ButtonSounds.h"

#include "client/presentation/ButtonClickSound.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"

namespace velmora {

void ButtonSounds::Awake() {
  engine::SceneManager::sceneLoaded().Connect(*this, [this](const engine::Scene&) { Sweep(); });
}

void ButtonSounds::Start() {
  Sweep();
}

void ButtonSounds::Update() {
  sinceSweep_ += engine::Time::unscaledDeltaTime();
  if (sinceSweep_ < sweepEvery) return;
  sinceSweep_ = 0;
  Sweep();
}

int ButtonSounds::Sweep() {
  int given = 0;
  for (engine::ui::Button* button :
       engine::GameObject::FindObjectsOfType<engine::ui::Button>(true)) {
    if (button == nullptr) continue;
    engine::GameObject& o = button->gameObject();
    if (o.GetComponent<ButtonClickSound>() != nullptr) continue;
    auto& click = o.AddComponent<ButtonClickSound>();
    click.SoundId = ClickSound;
    click.isClosedButton = true;
    ++given;
  }
  return given;
}

void ButtonSounds::Reflect(engine::TypeBuilder& t) {
  t.Field("ClickSound", &ButtonSounds::ClickSound).Field("sweepEvery", &ButtonSounds::sweepEvery);
  t.Method("Sweep", &ButtonSounds::Sweep);
}

}  // namespace velmora
