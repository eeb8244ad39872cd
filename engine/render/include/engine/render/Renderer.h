#pragma once
// The frame renderer. A frame is recorded as a list of drawing commands — what the main camera
// sees (tile maps and sprites in sorting order), then every canvas in sorting order — and played
// through SDL's renderer: the window's own (textures on the graphics card where there is one), or
// SDL's software renderer for the headless frame and screenshots. Both play the same list the
// same way, so a screen looks alike in a window and headless. Main thread only.
#include <filesystem>
#include <string>

#include "engine/gfx/Bitmap.h"
#include "engine/gfx/DrawList.h"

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

// Records the current tree at the Screen's size into `list` (replacing what it held).
void RecordFrame(gfx::DrawList& list);
// Plays a list on the software renderer; the picture stays valid until the next call.
const gfx::Bitmap& DrawInSoftware(const gfx::DrawList& list);
// Records and draws the current tree in software; the frame stays valid until the next call.
const gfx::Bitmap& RenderFrame();
// Renders and writes a PNG. False with the reason in *error.
bool SaveScreenshot(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace engine::render
