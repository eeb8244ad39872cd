#pragma once
// Registers the world map's components (before the first scene loads).
namespace velmora {
void RegisterWorldComponents();
}
