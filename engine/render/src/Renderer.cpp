/*
 * Records the current scene into a DrawList and plays it in memory, for a picture without a
 * window. RecordFrame fills the list, DrawInSoftware plays it into a surface and converts the
 * pixels, and RenderFrame and SaveScreenshot chain these. One shared FrameState holds the surface
 * and the resulting bitmap, which is why each new picture overwrites the last. Attach and Detach
 * pair up to connect and release the event system, physics and audio.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <memory>

#include "DrawListPlayer.h"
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

// SDL's software renderer drawing into a surface of the frame's size.
class SoftwareFrame {
 public:
  SoftwareFrame(int width, int height)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
    // Each step needs the one before; if one fails, player_ stays null and Draw fills the picture
    // with the night colour instead.
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_)
      player_ = std::make_unique<DrawListPlayer>(renderer_);
    else
      log::Error("The software renderer did not start: {}", SDL_GetError());
  }
  ~SoftwareFrame() {
    // Reverse order of making: the player's textures belong to the renderer, which draws into the
    // surface.
    player_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  SoftwareFrame(const SoftwareFrame&) = delete;
  SoftwareFrame& operator=(const SoftwareFrame&) = delete;

  bool fits(int width, int height) const {
    return surface_ && surface_->w == width && surface_->h == height;
  }

  void Draw(const gfx::DrawList& list, gfx::Bitmap& out) {
    // The list must have the surface's size, since the loop reads as many surface pixels as out
    // has; DrawInSoftware sees to that through fits.
    out.Resize(list.width, list.height);
    if (!player_ || !surface_) {
      out.Clear(ui::look::kNight);
      return;
    }
    player_->Play(list);
    // SDL may hold draw calls in a queue; they must reach the surface before its pixels are read.
    SDL_RenderFlush(renderer_);
    SDL_LockSurface(surface_);
    for (int y = 0; y < out.height(); ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch);
      gfx::Pixel* row = out.row(y);
      for (int x = 0; x < out.width(); ++x) {
        // For example, 0x80FF4020 splits into red FF, green 40, blue 20 and alpha 80.
        const std::uint32_t v = in[x];
        row[x] =
            gfx::Premultiply({static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                              static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)});
      }
    }
    SDL_UnlockSurface(surface_);
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<DrawListPlayer> player_;
};

struct FrameState {
  gfx::Bitmap frame;
  gfx::DrawList list;
  world::WorldRenderer world;
  std::unique_ptr<SoftwareFrame> software;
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
  // Frees the SDL surface and renderer now, not when statics are destroyed; a later DrawInSoftware
  // makes new ones.
  State().software.reset();
}

// Order is depth: the world goes in first and the canvases last, so they lie on top.
void RecordFrame(gfx::DrawList& list) {
  list.Reset(Screen::width(), Screen::height());
  gfx::Painter painter(list);
  // Without a camera the canvases lie on the night colour of the default look.
  if (!State().world.Draw(painter))
    painter.FillRect({0, 0, float(list.width), float(list.height)}, ui::look::kNight);
  ui::UiSystem::Get().Draw(painter);
}

const gfx::Bitmap& DrawInSoftware(const gfx::DrawList& list) {
  FrameState& s = State();
  if (!s.software || !s.software->fits(list.width, list.height))
    s.software = std::make_unique<SoftwareFrame>(list.width, list.height);
  s.software->Draw(list, s.frame);
  return s.frame;
}

const gfx::Bitmap& RenderFrame() {
  FrameState& s = State();
  RecordFrame(s.list);
  return DrawInSoftware(s.list);
}

bool SaveScreenshot(const std::filesystem::path& file, std::string* error) {
  // Refers to the shared bitmap, so nothing may render again before the file is written.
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
