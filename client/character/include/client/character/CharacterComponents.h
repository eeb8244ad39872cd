#pragma once
// Registers the character screens' components (the rename window so far) with the scene
// registry, before the first scene loads.
namespace velmora {

void RegisterCharacterComponents();

}  // namespace velmora
