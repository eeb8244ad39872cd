#pragma once
// Reads scene and prefab files into detached object trees (no world, no callbacks yet).
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/core/Arg.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace engine {

class World;

class SceneLoader {
 public:
  // The roots of a scene file, in file order. Throws SceneError.
  static std::vector<GameObject*> LoadScene(std::string_view name,
                                            const std::filesystem::path& file);
  // The template of a prefab, kept in world.prefabs. Throws SceneError.
  static GameObject& LoadPrefab(World& world, std::string_view name,
                                const std::filesystem::path& file);

 private:
  class Reader;
};

namespace detail {
// A literal of a file (true, 3, 2.5, "text"; null for none) as a handler argument.
Arg ArgFromJson(const Json& value);
void WriteArg(const Arg& arg, Json& out, JsonAllocator& alloc);
}  // namespace detail

}  // namespace engine
