/*
 * Keeps the list of enabled sprite renderers and turns sorting layer names into numbers. Renderers
 * join the list in OnEnable and leave it in OnDisable.
 */
#include "engine/world/SpriteRenderer.h"

#include <algorithm>
#include <array>

namespace engine::world {
namespace {
std::vector<SpriteRenderer*>& All() {
  static std::vector<SpriteRenderer*> all;
  return all;
}
// A name's position is its sorting index, so reordering the names changes how layers stack.
constexpr std::array<std::string_view, 5> kLayers{"Background", "Default", "Characters", "Effects",
                                                  "Foreground"};
}  // namespace

int SortingLayerIndex(std::string_view name) {
  for (std::size_t i = 0; i < kLayers.size(); ++i)
    if (kLayers[i] == name) return static_cast<int>(i);
  // An unknown or empty name counts as "Default", index 1; a layer inserted before it would
  // require changing this number.
  return 1;
}

const std::vector<SpriteRenderer*>& SpriteRenderer::all() {
  return All();
}
void SpriteRenderer::OnEnable() {
  if (std::find(All().begin(), All().end(), this) == All().end()) All().push_back(this);
}
void SpriteRenderer::OnDisable() {
  std::erase(All(), this);
}

void SpriteRenderer::Reflect(TypeBuilder& t) {
  t.Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY)
      .Field("sortingLayerName", &SpriteRenderer::sortingLayerName)
      .Field("sortingOrder", &SpriteRenderer::sortingOrder);
}

}  // namespace engine::world
