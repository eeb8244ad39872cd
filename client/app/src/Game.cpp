/*
 * Runs one session of the game and turns its outcome into an exit status. Folders, log and stores
 * come first, then the configuration, an embedded realm if one is needed, and last the window,
 * engine and services. The options then choose how frames run: a fixed count, the automation
 * driver, the window's own loop or a paced headless loop. These loops share one stop test, which
 * joins the signal flag with the engine's quit request. At the end the engine goes before the
 * realm, and the stores and log close last.
 */
#include "client/app/Game.h"

#include <chrono>
#include <csignal>
#include <optional>
#include <ostream>
#include <thread>

#include "client/app/EmbeddedRealm.h"
#include "client/app/GameComponents.h"
#include "client/core/Configuration.h"
#include "client/net/APIManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/driver/CoreCommands.h"
#include "engine/driver/Driver.h"
#include "engine/driver/Server.h"
#include "engine/gfx/Screen.h"
#include "engine/gfx/Sprite.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDriverCommands.h"
#include "engine/render/WorldDriverCommands.h"
#include "engine/render/Window.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Settings.h"
#include "services/ServiceHost.h"
#include "services/SystemLanguage.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A signal handler may write this type while the main code reads it; the handler does nothing
// else, and the loops notice the change at their next stop test.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int) {
  stopSignal = 1;
}

bool HasDisplay(const Environment& env) {
  // A variable that is set but empty counts as no display.
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (auto v = env(var); v && !v->empty()) return true;
  }
  return false;
}

// Configuration values, later sources replacing earlier ones: the built-in content folder, the
// folders, config.json of the configuration folder, --config, then each --set.
std::string ReadConfiguration(const GameOptions& o, const Folders& folders) {
  // Values left from an earlier run in the same process go first. The log and stores are already
  // open by now, so a dataDir given by a later source changes the setting, not where they were
  // opened.
  engine::Settings::Clear();
  engine::Settings::Set("contentRoot", VELMORA_CONTENT_DIR);
  engine::Settings::Set("dataDir", folders.data.string());
  engine::Settings::Set("configDir", folders.config.string());
  engine::Settings::Set("cacheDir", folders.cache.string());
  std::error_code ec;
  // With the error code passed, exists does not throw, and a file whose status cannot be read is
  // skipped like a missing one.
  if (const fs::path user = folders.config / "config.json"; fs::exists(user, ec)) {
    if (auto error = engine::Settings::LoadFile(user); !error.empty()) return error;
  }
  if (o.configFile) {
    if (auto error = engine::Settings::LoadFile(*o.configFile); !error.empty()) return error;
  }
  for (const auto& a : o.assignments) {
    if (auto error = engine::Settings::Assign(a); !error.empty()) return error;
  }
  return "";
}

// Component types that scene files name must be known before the first scene loads; each game
// module adds its registration call here.
void RegisterComponents() {
  engine::render::RegisterComponents();
}

// The reference size of the canvases: the headless frame, and the window's first size.
constexpr int kFrameWidth = 1280;
constexpr int kFrameHeight = 720;

bool Stopping(const engine::Engine& engine) {
  return stopSignal != 0 || engine.quitRequested();
}

// With a driver, frames run only when the driver steps them; a window keeps showing the last one
// and queues the player's input for the next step.
int ServeDriver(engine::Engine& engine, engine::render::Window* window, std::uint16_t port,
                std::ostream& out, std::ostream& err) {
  engine::driver::RegisterCoreCommands();
  engine::render::RegisterUiDriverCommands();
  engine::render::RegisterWorldDriverCommands();
  engine::driver::Server server;
  std::string error;
  if (!server.Listen(port, error)) {
    err << "velmora: the automation driver " << error << "\n";
    return 1;
  }
  // Prints the server's own port because a requested port of 0 means that a free one is picked;
  // endl flushes, so a program reading this output through a pipe sees the line at once.
  out << "driver listening on 127.0.0.1:" << server.port() << std::endl;
  engine::log::Info("Automation driver listening on 127.0.0.1:{}", server.port());
  while (!Stopping(engine)) {
    server.Poll(window ? 16 : 200);
    if (!window) continue;
    // A closed window ends serving with status 0, just as a stop signal does.
    if (!window->PumpEvents(engine)) break;
    window->DrawFrame();
  }
  server.Flush(1000);
  return 0;
}

// Headless without a frame count: the virtual clock, paced so that a frame passes per frame
// step of real time.
void RunPaced(engine::Engine& engine) {
  using Clock = std::chrono::steady_clock;
  const auto step = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(engine.options().frameStep));
  auto next = Clock::now();
  while (!Stopping(engine)) {
    engine.RunFrame();
    // The deadline moves by a fixed step, not from the current time, so a slow frame is made up
    // for. With a 20 ms step, a first frame of 30 ms passes its deadline of 20, the sleep returns
    // at once, and the next deadline is 40.
    next += step;
    std::this_thread::sleep_until(next);
  }
}

}  // namespace

// Returns 0 after a normal end; 1 when creating folders, the realm, the first scene, the driver's
// port or the screenshot fails; 2 when the display, the folder lookup, the configuration or the
// window does.
int RunGame(const GameOptions& o, const Environment& env, std::ostream& out, std::ostream& err) {
  if (!o.headless && !HasDisplay(env)) {
    err << "velmora: no display found ($DISPLAY and $WAYLAND_DISPLAY are unset). Run it with "
           "--headless to play without a window, for example: velmora --headless --frames 600\n";
    return 2;
  }
  std::string error;
  auto folders = ResolveFolders(o.dataDir, env, error);
  if (!folders) {
    err << "velmora: " << error << "\n";
    return 2;
  }
  if (error = CreateFolders(*folders); !error.empty()) {
    err << "velmora: " << error << "\n";
    return 1;
  }
  engine::log::Init(folders->data);
  engine::PlayerPrefs::Open(folders->data);
  engine::CredentialStore::Open(folders->data);
  if (error = ReadConfiguration(o, *folders); !error.empty()) {
    err << "velmora: " << error << "\n";
    return 2;
  }

  // With no server configured, the game plays against a realm of its own.
  std::unique_ptr<EmbeddedRealm> realm;
  if (EmbeddedRealm::Needed()) {
    realm = EmbeddedRealm::Start(folders->data, error);
    if (!realm) {
      err << "velmora: " << error << "\n";
      return 1;
    }
  }
  Configuration::Load();

  // Cleared before the handlers are installed, so a signal from an earlier run cannot end this
  // one.
  stopSignal = 0;
  auto previousInt = std::signal(SIGINT, OnStopSignal);
  auto previousTerm = std::signal(SIGTERM, OnStopSignal);
  int status = 0;
  {
    // This block bounds the lifetimes: at its end the services, the engine and the window are
    // destroyed in that order, while the realm still runs.
    RegisterGameComponents();
    RegisterComponents();
    engine::EngineOptions options;
    options.realClock = !o.headless;
    options.contentRoot = engine::Settings::GetOr("contentRoot", VELMORA_CONTENT_DIR);
    std::optional<engine::render::Window> window;
    if (o.headless) {
      engine::Screen::Set(kFrameWidth, kFrameHeight);
    } else if (window.emplace(); !window->Open("Velmora", kFrameWidth, kFrameHeight, error)) {
      err << "velmora: " << error << ". Run it with --headless to play without a window.\n";
      // Sets the status instead of returning, so that the handlers and stores below are still put
      // back and closed.
      status = 2;
    }
    std::optional<engine::Engine> engine;
    std::optional<services::ServiceHost> services;
    if (status == 0) {
      engine.emplace(options);
      services.emplace(*engine);
      engine::render::Attach(*engine, /*withAudioDevice=*/!o.headless);
      try {
        engine->LoadSceneNow(o.scene);
      } catch (const std::exception& e) {
        err << "velmora: cannot load the scene \"" << o.scene << "\": " << e.what() << "\n";
        status = 1;
      }
    }
    engine::render::Window* shown = window && status == 0 ? &*window : nullptr;
    if (status == 0) {
      if (o.frames) {
        // Counts from zero, so a frame count of 0 runs nothing and, being set, also rules out the
        // endless loops below. With a count of 3 and a driver port, three frames run and then the
        // driver takes over.
        for (int i = 0; i < *o.frames && !Stopping(*engine); ++i) {
          if (shown && !shown->PumpEvents(*engine)) break;
          engine->RunFrame();
          if (shown) shown->DrawFrame();
        }
      }
      if (o.driverPort) {
        status = ServeDriver(*engine, shown, *o.driverPort, out, err);
      } else if (!o.frames && shown) {
        shown->Run(*engine, [&] { return Stopping(*engine); });
      } else if (!o.frames) {
        RunPaced(*engine);
      }
    }
    // Taken before Detach, while the engine and window still exist, and skipped after an earlier
    // failure.
    if (status == 0 && o.screenshot && !engine::render::SaveScreenshot(*o.screenshot, &error)) {
      err << "velmora: --screenshot: " << o.screenshot->string() << " was not written: " << error
          << "\n";
      status = 1;
    }
    // The engine is empty when the window could not be opened, and then nothing was attached.
    if (engine) engine::render::Detach();
  }
  realm.reset();
  std::signal(SIGINT, previousInt);
  std::signal(SIGTERM, previousTerm);
  engine::CredentialStore::Close();
  engine::PlayerPrefs::Close();
  engine::log::Shutdown();
  return status;
}

}  // namespace velmora
