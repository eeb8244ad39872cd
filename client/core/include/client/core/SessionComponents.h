#pragma once
// Registers the sign-in, configuration and message components for scene files and the driver.
// Also lets logout sign out of the cloud service. Call once before scenes load; calling again is
// harmless.
namespace velmora {
void RegisterSessionComponents();
}
