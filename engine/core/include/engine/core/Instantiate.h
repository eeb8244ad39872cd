#pragma once
// Instantiate: copies an object tree (a scene object or a prefab's root) with its serialized
// state. Each component of the copy is a new default instance whose registered fields are copied;
// references that point into the copied tree are remapped to the copy, all others keep their
// target. The copy's root is named "<name>(Clone)", is placed under `parent` (or at the root of
// the active scene) and gets Awake/OnEnable at once when active; Start comes with the next frame.
// Prefabs are read once from content/prefabs/NAME.prefab.json and kept as templates outside the
// scene (never active, never found by Find). Main thread only.
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Vector.h"

namespace engine {

// Keeps the original's local position, rotation and scale, relative to the new parent.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
// Places the copy at a world position and rotation (Euler angles in degrees).
GameObject& Instantiate(const GameObject& original, Vector3 position, Vector3 eulerAngles,
                        Transform* parent = nullptr);

// Copies the component's object and returns the copy's matching component.
template <class T>
T& Instantiate(const T& component, Transform* parent = nullptr) {
  const auto& originals = component.gameObject().components();
  GameObject& copy = Instantiate(component.gameObject(), parent);
  for (std::size_t i = 0; i < originals.size(); ++i)
    if (originals[i].get() == &component) return static_cast<T&>(*copy.components()[i]);
  detail::ThrowMissing("Instantiate: component not found on its object");
}

// The template object of prefab NAME; throws SceneError when its file cannot be loaded.
GameObject& LoadPrefab(std::string_view name);
// A copy of prefab NAME.
GameObject& InstantiatePrefab(std::string_view name, Transform* parent = nullptr);

}  // namespace engine
