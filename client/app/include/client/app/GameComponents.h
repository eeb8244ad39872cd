#pragma once
// The game's registrations, made once before the first scene loads (calling again is harmless):
// every component type the scene and prefab files name (the engine's widgets and each game
// module's components), and the global game state the automation driver's `state` command shows.
namespace velmora {
void RegisterGameComponents();
}
