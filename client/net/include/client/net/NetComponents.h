#pragma once
// Registers the server-link components for scene files and the driver. Call once before scenes
// load; calling again is harmless.
namespace velmora {
void RegisterNetComponents();
}
