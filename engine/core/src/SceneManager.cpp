/*
 * Gives game code access to the current world's scene state and maps scene and prefab names to
 * files under the content root. Nothing is stored here: every call reads or writes the current
 * World.
 */
#include "engine/core/SceneManager.h"

#include "World.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {
// Names come from files and handlers; they must not leave the content folder.
void CheckName(std::string_view name, std::string_view what) {
  // Refusing a leading dot covers "..", and refusing both slashes keeps the name a single path
  // component on every platform.
  const bool bad = name.empty() || name.front() == '.' ||
                   name.find_first_of("/\\") != std::string_view::npos ||
                   name.find('\0') != std::string_view::npos;
  if (bad)
    throw SceneError(std::string("\"") + std::string(name) + "\" is not a " + std::string(what) +
                     " name");
}
}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  return CurrentWorld().roots;
}

void SceneManager::LoadScene(std::string name) {
  // Only notes the request, so the running handler's scene stays in place. A second call before it
  // is handled replaces the first.
  CurrentWorld().pendingScene = std::move(name);
}

const Scene& SceneManager::GetActiveScene() {
  return CurrentWorld().scene;
}

Signal<const Scene&>& SceneManager::sceneLoaded() {
  return CurrentWorld().sceneLoaded;
}

std::filesystem::path SceneManager::ScenePath(std::string_view name) {
  CheckName(name, "scene");
  // "level1" becomes scenes/level1.scene.json under the content root.
  return CurrentWorld().options.contentRoot / "scenes" / (std::string(name) + ".scene.json");
}

std::filesystem::path SceneManager::PrefabPath(std::string_view name) {
  CheckName(name, "prefab");
  return CurrentWorld().options.contentRoot / "prefabs" / (std::string(name) + ".prefab.json");
}

}  // namespace engine

namespace engine {
std::vector<GameObject*> SceneManager::GetDontDestroyOnLoadRoots() {
  return CurrentWorld().keptRoots;
}
}  // namespace engine
