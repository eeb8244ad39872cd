/*
 * Loads a sprite by its resource name on waking and gives it to the object's sprite renderer and
 * UI image, whichever are present. An empty name or failed load leaves the existing picture
 * unchanged.
 */
#include "client/battle/ResourceSprite.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/world/SpriteRenderer.h"

namespace velmora {

void ResourceSprite::Awake() {
  if (resource.empty()) return;
  auto picture = engine::assets::Resources::LoadSprite(resource);
  if (!picture) return;
  if (auto* r = GetComponent<engine::world::SpriteRenderer>()) r->sprite = picture;
  if (auto* image = GetComponent<engine::ui::Image>()) image->sprite = picture;
}

void ResourceSprite::Reflect(engine::TypeBuilder& t) {
  t.Field("resource", &ResourceSprite::resource);
}

}  // namespace velmora
