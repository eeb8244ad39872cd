#pragma once
// Registers every component type the game's scene and prefab files name: the engine's widgets and
// each game module's components. Call once before the first scene loads; calling again is
// harmless.
namespace velmora {
void RegisterGameComponents();
}
