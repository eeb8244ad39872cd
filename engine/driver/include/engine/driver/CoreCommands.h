#pragma once
// The engine's own driver commands: scene, tree, find, get, call, step, advance, wait, state,
// prefs, logs and quit. Widget commands are registered by the UI module on the same table.
//
// Paths are object names from the scene root joined by "/" (GameObject::FindByPath). An object
// is described as {"name","path","tag","active","activeInHierarchy","components":[type names]};
// `tree` adds "children" recursively. Main thread only.
#include <functional>
#include <string_view>

#include "engine/driver/Driver.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace engine::driver {

void RegisterCoreCommands();

// The game's global state for the `state` command, as a JSON value built with the given
// allocator. Until one is set, `state` answers with an error saying so.
using StateProvider = std::function<Value(Allocator&)>;
void SetStateProvider(StateProvider provider);

// For handlers of other modules: the running engine, and the object at a path, or CommandError
// with a message naming what is missing.
Engine& RequireEngine();
GameObject& RequireObject(std::string_view path);
// Runs frames one by one until `done` holds, at most `timeoutSeconds` of clock time; returns
// whether it held. Stops early when the application asks to quit.
bool RunFramesUntil(const std::function<bool()>& done, double timeoutSeconds);

}  // namespace engine::driver
