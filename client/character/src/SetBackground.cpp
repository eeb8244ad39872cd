/*
 * Shows the background picture chosen earlier through the "backgroundId" preference, on either a
 * canvas Image or a world sprite, and then clears the choice.
 */
#include "client/character/SetBackground.h"

#include <string>

#include "client/presentation/AssetsStorage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/world/SpriteRenderer.h"

namespace velmora {

void SetBackground::Reflect(engine::TypeBuilder& t) {
  t.Field("background", &SetBackground::background);
}

void SetBackground::Start() {
  // 0 means that no picture was chosen, so the scene's own background stays as it is.
  const int id = engine::PlayerPrefs::GetInt("backgroundId", 0);
  if (id == 0) return;
  if (auto picture = AssetsStorage::GetBackground(std::to_string(id))) {
    if (engine::GameObject* target = background.get()) {
      if (auto* image = target->GetComponent<engine::ui::Image>())
        image->sprite = picture;
      else if (auto* sprite = target->GetComponent<engine::world::SpriteRenderer>())
        sprite->sprite = picture;
      target->SetActive(true);  // a screen without a picture may keep its background hidden
    }
  }
  // The choice serves one screen only: it is reset even when no picture or target was found, so
  // the next Start does not repeat it.
  engine::PlayerPrefs::SetInt("backgroundId", 0);
}

}  // namespace velmora
