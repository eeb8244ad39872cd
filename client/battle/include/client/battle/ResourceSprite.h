#pragma once
// ResourceSprite: gives its object's SpriteRenderer or Image a built-in resource picture
// ("Background/Battle", "Effects/Hit"), so a scene can show the generated art, which lives in the
// resources folder rather than with the content. A missing picture leaves the one set.
// Main thread only.
#include <string>

#include "engine/core/Component.h"

namespace velmora {

class ResourceSprite : public engine::Component {
 public:
  std::string resource;

  void Awake() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
