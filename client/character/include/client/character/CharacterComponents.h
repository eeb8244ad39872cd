#pragma once
// Registers the character screens' components (the sheet, the rename window, the skills screen,
// the looks) with the scene registry, before the first scene loads.
namespace velmora {

void RegisterCharacterComponents();

}  // namespace velmora
