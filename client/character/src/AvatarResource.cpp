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
    Destroy(gameObject());
    return;
  }
  DontDestroyOnLoad(gameObject());
  if (!avatars.empty()) return;
  for (int id = 1; id <= avatarCount; ++id)
    if (auto portrait = engine::assets::Resources::LoadSprite("Avatars/" + std::to_string(id)))
      avatars.push_back(portrait);
}

}  // namespace velmora
