#pragma once
// Scenes: the screens of the game, loaded by name from content/scenes/NAME.scene.json (format in
// docs/scene-format.md). One scene is active at a time; objects marked with DontDestroyOnLoad
// survive loads. LoadScene is deferred: the switch happens at the end of the current frame, so the
// scene being left is still the active one until then. A file that cannot be read or names an
// unknown component, field or reference is reported (log and crash log, naming the file, the
// object path and the field) and the current scene stays. sceneLoaded fires once a load is done
// (the new objects have had Awake and OnEnable), also for a load at start-up; a failed load does
// not fire it. Main thread only.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"

namespace engine {

class GameObject;

class Scene {
 public:
  const std::string& name() const { return name_; }
  // Roots in order, without the objects kept across loads.
  std::vector<GameObject*> GetRootGameObjects() const;

 private:
  friend class World;
  std::string name_;
};

class SceneManager {
 public:
  // Loads NAME at the end of this frame (a later call in the same frame wins).
  static void LoadScene(std::string name);
  static const Scene& GetActiveScene();
  // Fires after every completed scene load with the scene now active.
  static Signal<const Scene&>& sceneLoaded();
  // Roots of the objects kept across loads (DontDestroyOnLoad), in order.
  static std::vector<GameObject*> GetDontDestroyOnLoadRoots();
  // The file a scene name stands for under the content root.
  static std::filesystem::path ScenePath(std::string_view name);
  static std::filesystem::path PrefabPath(std::string_view name);
};

}  // namespace engine
