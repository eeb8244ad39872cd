#include "engine/render/Renderer.h"

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Painter.h"
#include "engine/gfx/Screen.h"
#include "engine/log/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Look.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "engine/world/Physics2D.h"
#include "engine/world/WorldComponents.h"
#include "engine/world/WorldRenderer.h"

namespace engine::render {
namespace {

struct FrameState {
  gfx::Bitmap frame;
  world::WorldRenderer world;
};

FrameState& State() {
  static FrameState s;
  return s;
}

}  // namespace

void RegisterComponents() {
  ui::RegisterUiComponents();
  world::RegisterWorldComponents();
  audio::RegisterAudioComponents();
}

void Attach(Engine& engine, bool withAudioDevice) {
  ui::EventSystem::current().Attach(engine);
  ui::EventSystem::current().SetWorldPressHook(
      [](Vector2 screen) { world::Physics2D::SendMouseDown(screen); });
  world::Physics2D::Attach(engine);
  audio::AudioDevice::Open(withAudioDevice);
}

void Detach() {
  ui::EventSystem::current().SetWorldPressHook(nullptr);
  ui::EventSystem::current().Detach();
  world::Physics2D::Reset();
  audio::AudioDevice::Close();
}

const gfx::Bitmap& RenderFrame() {
  FrameState& s = State();
  if (s.frame.width() != Screen::width() || s.frame.height() != Screen::height())
    s.frame.Resize(Screen::width(), Screen::height());
  gfx::Painter painter(s.frame);
  // Without a camera the canvases lie on the night colour of the default look.
  if (!s.world.Draw(painter)) s.frame.Clear(ui::look::kNight);
  ui::UiSystem::Get().Draw(painter);
  return s.frame;
}

bool SaveScreenshot(const std::filesystem::path& file, std::string* error) {
  const gfx::Bitmap& frame = RenderFrame();
  std::string why;
  if (!frame.SavePng(file, &why)) {
    log::Error("Screenshot not written: {}", why);
    if (error) *error = why;
    return false;
  }
  log::Info("Screenshot written to {}", file.string());
  return true;
}

}  // namespace engine::render
