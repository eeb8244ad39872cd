/*
 * Puts the two networking components into the engine's component registry, with one Register call
 * for each class.
 */
#include "client/net/NetComponents.h"

#include "client/net/APIManager.h"
#include "client/net/WebsoketManager.h"
#include "engine/core/Registry.h"

namespace velmora {

void RegisterNetComponents() {
  engine::ComponentRegistry::Register<APIManager>();
  engine::ComponentRegistry::Register<WebsoketManager>();
}

}  // namespace velmora
