#include "client/character/CharacterComponents.h"

#include "client/character/RenameScript.h"
#include "engine/core/Registry.h"

namespace velmora {

void RegisterCharacterComponents() {
  engine::ComponentRegistry::Register<RenameScript>();
}

}  // namespace velmora
