/*
 * Enters the component types of the world map in the engine's ComponentRegistry, all through one
 * function with one Register call per type. A resource's JSON may list further components by name,
 * and such names must belong to registered types, so a new component of this group needs both its
 * header above and a line below.
 */
#include "client/world/WorldComponents.h"
#include "client/world/DropNpcPanel.h"
#include "client/world/DropScriptLocation.h"

#include "client/world/FogController.h"
#include "client/world/GlobalLocationInfo.h"
#include "client/world/LocationTip.h"
#include "client/world/MapHelpers.h"
#include "client/world/MoveWorldCamera.h"
#include "client/world/WalkCycle.h"
#include "client/world/WorldCharacter.h"
#include "client/world/WorldController.h"
#include "client/world/WorldHud.h"
#include "engine/core/Registry.h"

namespace velmora {

void RegisterWorldComponents() {
  engine::ComponentRegistry::Register<MoveWorldCamera>();
  engine::ComponentRegistry::Register<DropNpcPanel>();
  engine::ComponentRegistry::Register<DropScriptLocation>();
  engine::ComponentRegistry::Register<WorldCharacter>();
  engine::ComponentRegistry::Register<WorldController>();
  engine::ComponentRegistry::Register<GlobalLocationInfo>();
  engine::ComponentRegistry::Register<LocationTip>();
  engine::ComponentRegistry::Register<FogController>();
  engine::ComponentRegistry::Register<WorldHud>();
  engine::ComponentRegistry::Register<WalkCycle>();
  // These last four types have no header of their own name in the list above; they come in through
  // the others.
  engine::ComponentRegistry::Register<GlobalMapMove>();
  engine::ComponentRegistry::Register<LocalMapNPC>();
  engine::ComponentRegistry::Register<MoveCamera>();
  engine::ComponentRegistry::Register<ClickController>();
}

}  // namespace velmora
