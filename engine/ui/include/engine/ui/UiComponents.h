#pragma once
// Registers every UI component type (for scene files, Instantiate and the driver). Call once at
// start-up, before scenes load; calling again is harmless.
namespace engine::ui {
void RegisterUiComponents();
}
