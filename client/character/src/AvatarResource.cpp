/*
 * Keeps one set of avatar portraits alive across scene loads and serves them by id. The first
 * instance to wake survives; Portrait reads its list and loads from resources what the list lacks.
 */
#include "client/character/AvatarResource.h"

#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"

namespace velmora {

void AvatarResource::Reflect(engine::TypeBuilder& t) {
  t.Field("avatars", &AvatarResource::avatars).Field("avatarCount", &AvatarResource::avatarCount);
}

AvatarResource* AvatarResource::Find() {
  for (engine::GameObject* root : engine::SceneManager::GetDontDestroyOnLoadRoots())
    if (root && !root->isDestroying())
      if (auto* kept = root->GetComponentInChildren<AvatarResource>(true)) return kept;
  return nullptr;
}

void AvatarResource::Awake() {
  if (AvatarResource* kept = Find(); kept && kept != this) {
    // A later scene's copy removes itself before it loads any portraits.
    Destroy(gameObject());
    return;
  }
  DontDestroyOnLoad(gameObject());
  if (!avatars.empty()) return;
  // A failed load still takes its slot, because Portrait finds id 1 at index 0, id 2 at index 1
  // and so on.
  for (int id = 1; id <= avatarCount; ++id)
    avatars.push_back(engine::assets::Resources::LoadSprite("Avatars/" + std::to_string(id)));
}

engine::SpriteRef AvatarResource::Portrait(int id) {
  if (const AvatarResource* kept = Find(); kept && id >= 1)
    if (static_cast<std::size_t>(id) <= kept->avatars.size())
      if (const auto& portrait = kept->avatars[static_cast<std::size_t>(id - 1)]) return portrait;
  return engine::assets::Resources::LoadSprite("Avatars/" + std::to_string(id));
}

}  // namespace velmora
