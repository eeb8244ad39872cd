#pragma once
// The game window: SDL2, resizable and high-DPI aware. Each frame it feeds mouse, touch and
// keyboard events to Input (in drawable pixels, origin lower left), sets the Screen to the
// drawable size, runs the engine's frame, draws the frame in software and shows it.
// Main thread only.
#include <functional>
#include <string>

#include "engine/gfx/Bitmap.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {
class Engine;
}

namespace engine::render {

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False with the reason (no display, no video driver) when the window cannot open.
  bool Open(const std::string& title, int width, int height, std::string& error);
  // Applies pending window events; false once the player closed the window.
  bool PumpEvents(Engine& engine);
  void Present(const gfx::Bitmap& frame);

  // Runs frames until the window closes, the game quits or `stop` answers true.
  void Run(Engine& engine, const std::function<bool()>& stop);

 private:
  void UpdateScreenSize();
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  float density_ = 1;
};

}  // namespace engine::render
