#pragma once
// Registers the game-state and screen-flow components for scene files and the driver. Call once
// before scenes load; calling again is harmless.
namespace velmora {
void RegisterCoreComponents();
}
