#pragma once
// Built-in resources: pictures and figures shipped with the program, found by a path of a folder
// and a name ("Background/3", "Skins/2", "Effects/5") under the resources folder.
//   FOLDER/NAME.png   the picture
//   FOLDER/NAME.json  optional; makes the resource an object (a figure or an effect):
//     {"pixelsPerUnit": 100, "pivot": [0.5, 0], "sortingLayer": "Characters",
//      "controller": "Figure",            // FOLDER/Figure.animator.json drives its Animator
//      "components": ["EffectPosition"]}  // further registered component types, by name
// The folder is the configuration value "resourcesRoot", else the build's generated resources.
// Paths never leave the folder: only "Folder/Name" of plain names is taken. Loaded pictures and
// controllers are cached and shared. Main thread only.
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"

namespace engine::assets {

class Resources {
 public:
  static std::filesystem::path Root();
  // True for "Folder/Name" where both are plain names (no "\\", "..", empty parts or more "/").
  static bool IsResourcePath(std::string_view path);
  // Null when the path is refused or the picture is missing (both logged).
  static std::shared_ptr<const gfx::Sprite> LoadSprite(std::string_view path);
  // A new active object made from the resource, named after it, under `parent` (or at the scene
  // root), at the parent's origin. Null when the path is refused or the resource is missing.
  static GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);
  // Forgets cached pictures and controllers (tests that change the folder).
  static void ClearCache();
};

}  // namespace engine::assets
