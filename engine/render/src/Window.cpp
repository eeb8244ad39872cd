#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/gfx/Screen.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Input.h"

namespace engine::render {
namespace {

KeyCode MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_LEFT:
      return KeyCode::Left;
    case SDLK_RIGHT:
      return KeyCode::Right;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_UP:
      return KeyCode::Up;
    case SDLK_DOWN:
      return KeyCode::Down;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_a:
      return KeyCode::A;
    case SDLK_c:
      return KeyCode::C;
    case SDLK_v:
      return KeyCode::V;
    case SDLK_x:
      return KeyCode::X;
    default:
      return KeyCode::None;
  }
}

}  // namespace

Window::~Window() {
  if (window_) Input::SetClipboardBackend({}, {});
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last SDL user also frees what SDL keeps beside its subsystems (its D-Bus link, hints).
  if (window_ && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool Window::Open(const std::string& title, int width, int height, std::string& error) {
  // Touches are fed as touches; SDL must not also turn them into mouse events.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("the window system did not start: ") + SDL_GetError();
    return false;
  }
  // Without a reachable display SDL falls back to drawing nowhere; a player would see nothing.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display could be reached (check $DISPLAY or $WAYLAND_DISPLAY)";
    return false;
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("the window did not open: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("the window cannot be drawn: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  SDL_StartTextInput();
  Input::SetClipboardBackend(
      [] {
        char* text = SDL_GetClipboardText();
        std::string copy = text != nullptr ? text : "";
        SDL_free(text);
        return copy;
      },
      [](const std::string& text) { SDL_SetClipboardText(text.c_str()); });
  UpdateScreenSize();
  log::Info("Window open: {}x{} pixels at density {} (video driver {}, renderer {})",
            Screen::width(), Screen::height(), density_, SDL_GetCurrentVideoDriver(),
            info.name ? info.name : "unknown");
  return true;
}

void Window::UpdateScreenSize() {
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  density_ = w > 0 ? static_cast<float>(pw) / w : 1.f;
  Screen::Set(pw, ph, density_);
}

bool Window::PumpEvents(Engine& engine) {
  SDL_Event e;
  const float h = static_cast<float>(Screen::height());
  auto toScreen = [&](int x, int y) {
    return Vector2{x * density_, h - y * density_};
  };
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          UpdateScreenSize();
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          engine.SetApplicationFocus(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          engine.SetApplicationFocus(false);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          Input::QueuePointerMove(toScreen(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        Input::QueuePointerMove(toScreen(e.button.x, e.button.y));
        Input::QueuePointerButton(e.button.button == SDL_BUTTON_LEFT    ? 0
                                  : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                                        : 2,
                                  e.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const Vector2 p{e.tfinger.x * Screen::width(), (1 - e.tfinger.y) * Screen::height()};
        const Touch::Phase phase = e.type == SDL_FINGERDOWN ? Touch::Phase::Began
                                   : e.type == SDL_FINGERUP ? Touch::Phase::Ended
                                                            : Touch::Phase::Moved;
        Input::QueueTouch(static_cast<int>(e.tfinger.fingerId), phase, p);
        break;
      }
      case SDL_KEYDOWN:
        if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) {
          Input::QueueKey(k, (e.key.keysym.mod & KMOD_SHIFT) != 0,
                          (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0);
        }
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID) {
          const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
          Input::QueueScroll({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
        }
        break;
      case SDL_TEXTINPUT:
        Input::QueueText(e.text.text);
        break;
      default:
        break;
    }
  }
  return true;
}

void Window::Present(const gfx::Bitmap& frame) {
  if (frame.empty()) return;
  if (!texture_ || textureW_ != frame.width() || textureH_ != frame.height()) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                 frame.width(), frame.height());
    textureW_ = frame.width();
    textureH_ = frame.height();
    if (!texture_) {
      log::Error("The frame cannot be shown: {}", SDL_GetError());
      return;
    }
  }
  SDL_UpdateTexture(texture_, nullptr, frame.pixels().data(), frame.width() * 4);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void Window::Run(Engine& engine, const std::function<bool()>& stop) {
  // At most 60 frames a second: not every renderer waits for the display's vertical sync.
  constexpr Uint64 kFrameMs = 1000 / 60;
  while (!engine.quitRequested() && !(stop && stop())) {
    const Uint64 started = SDL_GetTicks64();
    if (!PumpEvents(engine)) break;
    engine.RunFrame();
    Present(RenderFrame());
    if (const Uint64 spent = SDL_GetTicks64() - started; spent < kFrameMs)
      SDL_Delay(static_cast<Uint32>(kFrameMs - spent));
  }
}

}  // namespace engine::render
