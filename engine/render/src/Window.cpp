#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "DrawListPlayer.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Screen.h"
#include "engine/log/Log.h"
#include "engine/render/FrameOverlay.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshots.h"
#include "engine/render/WindowShortcuts.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Canvas.h"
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

// A whole number from the configuration, `fallback` when unset or not a number.
int SettingInt(const char* key, int fallback, int lo, int hi) {
  const auto v = Settings::Get(key);
  if (!v || v->empty()) return fallback;
  char* end = nullptr;
  const long n = std::strtol(v->c_str(), &end, 10);
  if (!end || *end != '\0') {
    log::Warning("Configuration value {}=\"{}\" is not a whole number; {} is used", key, *v,
                 fallback);
    return fallback;
  }
  return static_cast<int>(std::clamp<long>(n, lo, hi));
}

// True when the GL driver behind an SDL renderer draws on the CPU (Mesa's llvmpipe and
// softpipe): then SDL's own software renderer costs less time and memory for the same picture.
bool DrawsOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(name, soft)) return true;
  return false;
}

// False when the machine has no graphics device at all (a server, a container, a virtual
// display): GL there could only draw on the CPU, and merely loading it costs tens of megabytes.
bool HasGraphicsDevice() {
#ifdef __linux__
  std::error_code ec;
  for (const char* node : {"/dev/nvidia0", "/dev/dri"})
    if (std::filesystem::exists(node, ec)) return true;
  return false;
#else
  return true;
#endif
}

double Seconds(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

double NowSeconds() {
  return Seconds(std::chrono::steady_clock::now());
}

constexpr int kMinWidth = 320, kMinHeight = 180;

}  // namespace

Window::Window() = default;

Window::~Window() {
  if (window_) SaveGeometry();
  if (window_) Input::SetClipboardBackend({}, {});
  player_.reset();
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
  // The size, place and mode the player left the window in.
  const int w = std::max(kMinWidth, PlayerPrefs::GetInt("windowWidth", width));
  const int h = std::max(kMinHeight, PlayerPrefs::GetInt("windowHeight", height));
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (PlayerPrefs::HasKey("windowX") && PlayerPrefs::HasKey("windowY")) {
    const SDL_Rect stored{PlayerPrefs::GetInt("windowX"), PlayerPrefs::GetInt("windowY"), w, h};
    // Only where some display still shows part of it (a screen may have gone since).
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
      SDL_Rect bounds{}, overlap{};
      if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_IntersectRect(&bounds, &stored, &overlap)) {
        x = stored.x, y = stored.y;
        break;
      }
    }
  }
  fullscreen_ = PlayerPrefs::GetInt("windowFullscreen", 0) != 0;
  ui::Canvas::SetUiScale(NearestUiScale(PlayerPrefs::GetFloat("uiScale", 1.f)));
  window_ = SDL_CreateWindow(title.c_str(), x, y, w, h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                 (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) {
    error = std::string("the window did not open: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
  // Leaving a full screen it opened in returns to the stored size.
  windowed_ = {x == SDL_WINDOWPOS_CENTERED ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : x, y, w, h};
  if (!CreateRenderer(error)) return false;
  frameCap_ = SettingInt("frameCap", 60, 0, 1000);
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
  FrameOverlay::Get().Reset();
  log::Info(
      "Window open: {}x{} pixels at density {} (video driver {}, renderer {}{}, at most {} "
      "frames a second)",
      Screen::width(), Screen::height(), density_, SDL_GetCurrentVideoDriver(), rendererName_,
      vsync_ ? " with vsync" : "", frameCap_);
  return true;
}

bool Window::CreateRenderer(std::string& error) {
  const std::string mode = Settings::GetOr("renderer", "auto");
  if (mode != "auto" && mode != "accelerated" && mode != "software")
    log::Warning(
        "Configuration value renderer=\"{}\" is not auto, accelerated or software; auto "
        "is used",
        mode);
  vsync_ = Settings::GetOr("vsync", "true") != "false";
  if (mode == "accelerated" || (mode != "software" && HasGraphicsDevice())) {
    renderer_ = SDL_CreateRenderer(
        window_, -1, SDL_RENDERER_ACCELERATED | (vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (renderer_ && mode != "accelerated" && DrawsOnTheCpu(renderer_)) {
      log::Info("The graphics driver draws on the CPU; the window uses SDL's software renderer");
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  if (!renderer_) {
    // The software renderer draws into the window's own pixels (shared memory on X11), not
    // through a GL texture, which would bring the GL driver back.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    error = std::string("the window cannot be drawn: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  rendererName_ = info.name ? info.name : "unknown";
  drawsInPlace_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // The software renderer reports the flag but shows its frames without waiting.
  vsync_ = vsync_ && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && !drawsInPlace_;
  player_ = std::make_unique<DrawListPlayer>(renderer_);
  return true;
}

void Window::UpdateScreenSize() {
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  density_ = w > 0 ? static_cast<float>(pw) / w : 1.f;
  Screen::Set(pw, ph, density_);
  mustDraw_ = true;
}

void Window::SetFullscreen(bool on) {
  if (!window_ || on == fullscreen_) return;
  if (on) RememberWindowed();
  // The desktop's own mode: no mode switch, the game fills the screen at its resolution.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::Warning("The window could not {} the full screen: {}", on ? "fill" : "leave",
                 SDL_GetError());
    return;
  }
  fullscreen_ = on;
  // Back in a window: the size and place it had before, whatever the window manager does.
  if (!on && windowed_.w > 0) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  UpdateScreenSize();
  SaveGeometry();
}

void Window::RememberWindowed() {
  if (!window_ || fullscreen_) return;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
}

void Window::SaveGeometry() {
  geometryChangedAt_ = 0;
  if (!window_) return;
  auto put = [](const char* key, int value) {
    // Each write reaches the disk; unchanged values are not written again.
    if (!PlayerPrefs::HasKey(key) || PlayerPrefs::GetInt(key, value + 1) != value)
      PlayerPrefs::SetInt(key, value);
  };
  put("windowFullscreen", fullscreen_ ? 1 : 0);
  // The windowed size and place stay as they were while the window fills the screen.
  if (fullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) return;
  RememberWindowed();
  put("windowWidth", windowed_.w);
  put("windowHeight", windowed_.h);
  put("windowX", windowed_.x);
  put("windowY", windowed_.y);
}

void Window::Apply(WindowShortcut shortcut) {
  FrameOverlay& overlay = FrameOverlay::Get();
  switch (shortcut) {
    case WindowShortcut::None:
      return;
    case WindowShortcut::ToggleFps:
      overlay.SetFpsVisible(!overlay.fpsVisible());
      return;
    case WindowShortcut::ToggleFullscreen:
      SetFullscreen(!fullscreen_);
      return;
    case WindowShortcut::Screenshot: {
      std::string error;
      const auto file = SaveScreenshotIn(PicturesFolder(), &error);
      overlay.ShowToast(
          file.empty() ? "Screenshot not saved: " + error : "Screenshot saved to " + file.string(),
          NowSeconds());
      return;
    }
    case WindowShortcut::UiScaleUp:
    case WindowShortcut::UiScaleDown:
    case WindowShortcut::UiScaleReset: {
      const float scale =
          shortcut == WindowShortcut::UiScaleReset
              ? 1.f
              : StepUiScale(ui::Canvas::uiScale(), shortcut == WindowShortcut::UiScaleUp ? 1 : -1);
      ui::Canvas::SetUiScale(scale);
      PlayerPrefs::SetFloat("uiScale", scale);
      char text[32];
      std::snprintf(text, sizeof text, "UI scale %g\u00d7", static_cast<double>(scale));
      overlay.ShowToast(text, NowSeconds());
      return;
    }
  }
}

bool Window::HandleShortcut(const SDL_Event& e) {
  const WindowShortcut s = ShortcutOf(e.key.keysym.sym, e.key.keysym.mod);
  if (s == WindowShortcut::None) return false;
  // A held key does it once; the game does not see the key either way.
  if (!e.key.repeat) Apply(s);
  // Only the Ctrl+character keys may bring a text event of their own.
  shortcutPressed_ = s == WindowShortcut::UiScaleUp || s == WindowShortcut::UiScaleDown ||
                     s == WindowShortcut::UiScaleReset;
  return true;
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
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          UpdateScreenSize();
          geometryChangedAt_ = SDL_GetTicks64();
        } else if (e.window.event == SDL_WINDOWEVENT_MOVED) {
          geometryChangedAt_ = SDL_GetTicks64();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          mustDraw_ = true;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          engine.SetApplicationFocus(true);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          engine.SetApplicationFocus(false);
        }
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
        if (HandleShortcut(e)) break;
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
        // The character of a window key (the "=" of Ctrl+=) is not typed into the game.
        if (shortcutPressed_) {
          shortcutPressed_ = false;
          break;
        }
        Input::QueueText(e.text.text);
        break;
      default:
        break;
    }
  }
  shortcutPressed_ = false;
  // A move or resize is kept once the player has let go of the window for a moment.
  if (geometryChangedAt_ && SDL_GetTicks64() - geometryChangedAt_ > 1000) SaveGeometry();
  return true;
}

bool Window::DrawFrame(bool force) {
  if (!renderer_ || !player_) return false;
  RecordFrame(recording_);
  gfx::Painter painter(recording_);
  FrameOverlay::Get().Record(painter, NowSeconds());
  if (!force && !mustDraw_ && recording_ == shown_) return false;
  // Nobody sees a hidden or minimised window; it is drawn in full when it shows again.
  if (!force && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) {
    mustDraw_ = true;
    return false;
  }
  // The software renderer draws into the window's own pixels, which keep the last frame: only
  // the part that changed is drawn again. A graphics card's next buffer holds no known frame.
  if (!force && !mustDraw_ && drawsInPlace_)
    player_->Play(recording_, gfx::ChangedArea(shown_, recording_));
  else
    player_->Play(recording_);
  SDL_RenderPresent(renderer_);
  std::swap(recording_, shown_);
  mustDraw_ = false;
  return true;
}

std::optional<gfx::Bitmap> Window::Capture(bool withOverlay) {
  if (!renderer_ || !player_) return std::nullopt;
  RecordFrame(recording_);
  if (withOverlay) {
    gfx::Painter painter(recording_);
    FrameOverlay::Get().Record(painter, NowSeconds());
  }
  player_->Play(recording_);
  auto out = ReadBack();
  SDL_RenderPresent(renderer_);
  mustDraw_ = true;  // what is on screen is not the frame last recorded for showing
  return out;
}

std::optional<gfx::Bitmap> Window::ReadBack() {
  if (!renderer_) return std::nullopt;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  std::vector<std::uint32_t> words(static_cast<std::size_t>(w) * h);
  if (w <= 0 || h <= 0 ||
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, words.data(), w * 4) !=
          0) {
    log::Warning("The window's pixels cannot be read back: {}", SDL_GetError());
    return std::nullopt;
  }
  gfx::Bitmap out(w, h);
  for (int y = 0; y < h; ++y) {
    gfx::Pixel* row = out.row(y);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = words[static_cast<std::size_t>(y) * w + x];
      row[x] = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                static_cast<std::uint8_t>(v), 255};
    }
  }
  return out;
}

void Window::Run(Engine& engine, const std::function<bool()>& stop) {
  using Clock = std::chrono::steady_clock;
  // Unchanged frames are not drawn, and the software renderer never waits for the display, so
  // without a cap of its own the loop still runs at most at the display's rate.
  SDL_DisplayMode mode{};
  const int refresh =
      window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0
          ? mode.refresh_rate
          : 60;
  const auto period = [&](int cap) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap));
  };
  auto next = Clock::now();
  while (!engine.quitRequested() && !(stop && stop())) {
    const auto started = Clock::now();
    if (!PumpEvents(engine)) break;
    engine.RunFrame();
    const bool drew = DrawFrame();
    const auto done = Clock::now();
    FrameOverlay::Get().CountFrame(
        Seconds(done), std::chrono::duration<double, std::milli>(done - started).count());
    if (frameCap_ <= 0 && drew && vsync_) continue;  // paced by the display alone
    next += period(frameCap_ > 0 ? frameCap_ : refresh);
    // After a long frame (a scene load) the loop starts counting again instead of racing.
    if (next < done - period(10)) next = done;
    std::this_thread::sleep_until(next);
  }
  SaveGeometry();
}

}  // namespace engine::render
