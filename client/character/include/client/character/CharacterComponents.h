#pragma once
// Registers the character sheet's, the skills screen's and the looks' components.
namespace velmora {
void RegisterCharacterComponents();
}
