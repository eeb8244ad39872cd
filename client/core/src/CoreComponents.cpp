/*
 * Adds this layer's component types to the engine's registry in one call; a component class that
 * the registry should know needs a line of its own in the function.
 */
#include "client/core/CoreComponents.h"

#include "client/core/DontDestroy.h"
#include "client/core/LoadingScript.h"
#include "client/core/MainController.h"
#include "client/core/ScenesManager.h"
#include "client/core/Singleton.h"
#include "engine/core/Registry.h"

namespace velmora {

void RegisterCoreComponents() {
  engine::ComponentRegistry::Register<MainController>();
  engine::ComponentRegistry::Register<ScenesManager>();
  engine::ComponentRegistry::Register<LoadingScript>();
  engine::ComponentRegistry::Register<Singleton>();
  engine::ComponentRegistry::Register<DontDestroy>();
}

}  // namespace velmora
