/*
 * Hands the world's component types, from Camera to Animator, to ComponentRegistry in a single
 * call.
 */
#include "engine/world/WorldComponents.h"

#include "engine/core/Registry.h"
#include "engine/world/Animator.h"
#include "engine/world/Camera.h"
#include "engine/world/Collider2D.h"
#include "engine/world/Grid.h"
#include "engine/world/SpriteRenderer.h"

namespace engine::world {

// A component type added to the world needs its own Register line here to be covered by this call.
void RegisterWorldComponents() {
  ComponentRegistry::Register<Camera>();
  ComponentRegistry::Register<SpriteRenderer>();
  ComponentRegistry::Register<Grid>();
  ComponentRegistry::Register<Tilemap>();
  ComponentRegistry::Register<BoxCollider2D>();
  ComponentRegistry::Register<CircleCollider2D>();
  ComponentRegistry::Register<TilemapCollider2D>();
  ComponentRegistry::Register<Rigidbody2D>();
  ComponentRegistry::Register<Animator>();
}

}  // namespace engine::world
