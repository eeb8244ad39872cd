#include "client/net/NetComponents.h"

#include "client/net/WebsoketManager.h"
#include "engine/core/Registry.h"

namespace velmora {

void RegisterNetComponents() {
  engine::ComponentRegistry::Register<WebsoketManager>();
}

}  // namespace velmora
