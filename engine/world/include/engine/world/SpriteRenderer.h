#pragma once
// SpriteRenderer: draws a sprite in the world at its object's position and scale (a sprite is
// rect / pixelsPerUnit world units wide). World sprites and tile maps draw in sorting-layer order,
// then sortingOrder, then hierarchy order. Layers, back to front: "Background", "Default",
// "Characters", "Effects", "Foreground"; an unknown name counts as "Default".
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/gfx/SpriteField.h"

namespace engine::world {

int SortingLayerIndex(std::string_view name);

class SpriteRenderer : public Component {
 public:
  SpriteRef sprite;
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  static const std::vector<SpriteRenderer*>& all();
  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(TypeBuilder& t);
};

}  // namespace engine::world
