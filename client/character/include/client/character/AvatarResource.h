#pragma once
// AvatarResource: the portraits kept for the whole run. Its object (a scene root) outlives screen
// changes with its `avatars` list, filled once with the built-in portraits "Avatars/1" up to
// `avatarCount` when the scene gives none (entry i is portrait i + 1, null when missing); a screen
// that brings another copy (each visit of the screen that holds it) drops that copy, so the first
// one stays the only one. Main thread only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/SpriteField.h"

namespace velmora {

class AvatarResource : public engine::Component {
 public:
  std::vector<engine::SpriteRef> avatars;
  int avatarCount = 12;

  void Awake() override;
  // The one kept for the run, or null before a screen brought it.
  static AvatarResource* Find();
  // Portrait `id` ("Avatars/<id>"): from the kept list when it holds it, else from the resources;
  // null when there is none.
  static engine::SpriteRef Portrait(int id);
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
