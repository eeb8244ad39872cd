#pragma once
// Registers every world component type. Call once at start-up, before scenes load.
namespace engine::world {
void RegisterWorldComponents();
}
