#pragma once
// The game window: SDL2, resizable and high-DPI aware. Each frame it feeds mouse, touch and
// keyboard events to Input (in drawable pixels, origin lower left), sets the Screen to the
// drawable size, runs the engine's frame, records the frame and shows it through the window's
// SDL renderer. A frame that would look like the one on screen is not drawn again, so a game
// where nothing moves costs next to nothing. Main thread only.
//
// Configuration values: frameCap (frames a second at most, default 60; 0 leaves it to the
// display), vsync ("false" turns the wait for the display off), renderer ("auto": the graphics
// card unless there is none or its driver draws on the CPU, then SDL's software renderer;
// "accelerated"; "software").
// Stored preferences: windowWidth, windowHeight, windowX, windowY, windowFullscreen (0/1),
// uiScale (1, 1.25, 1.5 or 2). Keys the window answers itself: see WindowShortcuts.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/gfx/DrawList.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {
class Engine;
}

namespace engine::render {

class DrawListPlayer;
enum class WindowShortcut;

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens at the stored size, place and mode, or at width x height centred the first time. False
  // with the reason (no display, no video driver) when the window cannot open.
  bool Open(const std::string& title, int width, int height, std::string& error);
  // Applies pending window events; false once the player closed the window.
  bool PumpEvents(Engine& engine);
  // Records the current tree and shows it, unless it would look like the frame on screen
  // (`force` draws anyway). True when it drew.
  bool DrawFrame(bool force = false);
  // Draws the current tree in the window (with the frame counter and toasts when asked) and
  // reads the pixels back from the window's renderer; empty when the renderer cannot read them.
  std::optional<gfx::Bitmap> Capture(bool withOverlay = false);
  // The pixels now in the window's renderer, as last drawn (with the software renderer, what
  // the window shows), without drawing anything.
  std::optional<gfx::Bitmap> ReadBack();

  // Runs frames until the window closes, the game quits or `stop` answers true, at most
  // frameCap a second.
  void Run(Engine& engine, const std::function<bool()>& stop);

  bool fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool on);
  // Does what the key does (tests call it directly).
  void Apply(WindowShortcut shortcut);
  int frameCap() const { return frameCap_; }
  // The SDL renderer drawing the window ("opengl", "software" …).
  const std::string& rendererName() const { return rendererName_; }
  // Writes the window's size, place and mode to the stored preferences when they changed.
  void SaveGeometry();

 private:
  bool CreateRenderer(std::string& error);
  void UpdateScreenSize();
  bool HandleShortcut(const SDL_Event& e);
  // Notes the size and place while in a window (not the full screen).
  void RememberWindowed();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<DrawListPlayer> player_;
  gfx::DrawList recording_, shown_;
  bool mustDraw_ = true;
  bool shortcutPressed_ = false;  // in this batch of events, before its text event
  bool fullscreen_ = false;
  bool vsync_ = false;
  bool drawsInPlace_ = false;  // the renderer draws into pixels that keep the last frame
  int frameCap_ = 60;
  std::string rendererName_;
  float density_ = 1;
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } windowed_;
  std::uint64_t geometryChangedAt_ = 0;  // SDL ticks of the last move or resize not yet saved
};

}  // namespace engine::render
