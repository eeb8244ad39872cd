#pragma once
// The frame renderer: draws the whole tree in software into one RGBA frame — what the main camera
// sees (tile maps and sprites in sorting order), then every canvas in sorting order. The window
// shows this frame; screenshots write it as PNG, with or without a display. Main thread only.
#include <filesystem>
#include <string>

#include "engine/gfx/Bitmap.h"

namespace engine {
class Engine;
}

namespace engine::render {

// Registers the component types of the UI, world and audio modules (before scenes load).
void RegisterComponents();
// Connects the event system, the trigger contacts and presses on colliders to an engine's frames.
// Call once after creating the Engine; without a window, audio stays silent.
void Attach(Engine& engine, bool withAudioDevice = false);
void Detach();

// Draws the current tree at the Screen's size; the frame stays valid until the next call.
const gfx::Bitmap& RenderFrame();
// Renders and writes a PNG. False with the reason in *error.
bool SaveScreenshot(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace engine::render
