/*
 * Owns the single World and publishes it and the engine through two file-level pointers, which
 * CurrentWorld, Engine::Current and the static Application calls read. Engine's methods mostly
 * pass straight on to the world. The constructor refuses a second Engine while one lives.
 */
#include "engine/core/Engine.h"

#include <cmath>
#include <stdexcept>

#include "SceneLoader.h"
#include "World.h"

namespace engine {

namespace {
World* g_world = nullptr;
Engine* g_engine = nullptr;
}  // namespace

World& CurrentWorld() {
  if (!g_world) throw MissingReferenceError("no Engine is running");
  return *g_world;
}
World* CurrentWorldOrNull() {
  return g_world;
}

Engine::Engine(EngineOptions options) {
  if (g_engine) throw std::logic_error("only one Engine may run at a time");
  world_ = std::make_unique<World>(std::move(options));
  // Set only after the World is built, so CurrentWorld still throws while its constructor runs.
  g_world = world_.get();
  g_engine = this;
}

Engine::~Engine() {
  // Both pointers stay set until the world is gone, so code run during the shutdown can still call
  // CurrentWorld.
  world_->Shutdown();
  world_.reset();
  g_world = nullptr;
  g_engine = nullptr;
}

Engine* Engine::Current() {
  return g_engine;
}

void Engine::RunFrame() {
  world_->RunFrame();
}

void Engine::Step(int frames) {
  for (int i = 0; i < frames; ++i) world_->RunFrame();
}

void Engine::Advance(double seconds) {
  if (!world_->options.realClock) {
    const double step = world_->options.frameStep;
    // Rounds up, less a small epsilon so that floating-point error does not add a frame: 0.05
    // seconds at a step of 0.02 is 2.5, so 3 frames. Zero seconds still runs one.
    const auto frames = static_cast<long long>(std::ceil(seconds / step - World::kEpsilon));
    for (long long i = 0; i < std::max(1LL, frames); ++i) world_->RunFrame();
    return;
  }
  const double end = world_->clock.realtime + seconds;
  // On the real clock the body runs before the first test, so here too at least one frame runs.
  do {
    world_->RunFrame();
  } while (world_->clock.realtime < end);
}

void Engine::LoadSceneNow(const std::string& name) {
  if (world_->inFrame)
    throw std::logic_error("LoadSceneNow inside a frame; use SceneManager::LoadScene there");
  world_->SwitchScene(name);
}

void Engine::SetApplicationFocus(bool hasFocus) {
  // Set before the broadcast, so handlers that ask Application::isFocused see the new state.
  world_->focused = hasFocus;
  world_->Broadcast([hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); },
                    "OnApplicationFocus");
}

void Engine::SetApplicationPause(bool paused) {
  world_->Broadcast([paused](Component& c) { c.OnApplicationPause(paused); }, "OnApplicationPause");
}

bool Engine::isFocused() const {
  return world_->focused;
}
bool Engine::quitRequested() const {
  return world_->quitRequested;
}

void Engine::SendApplicationQuit() {
  if (world_->quitSent) return;
  // Set before the broadcast, so a handler that calls this again does not send the message twice.
  world_->quitSent = true;
  world_->Broadcast([](Component& c) { c.OnApplicationQuit(); }, "OnApplicationQuit");
}

std::filesystem::path DefaultContentRoot() {
  return VELMORA_DEFAULT_CONTENT_DIR;
}

std::filesystem::path ContentRoot() {
  if (const Engine* engine = Engine::Current()) return engine->options().contentRoot;
  return DefaultContentRoot();
}

int Engine::AddPump(std::function<void()> pump) {
  return world_->AddPump(std::move(pump), nullptr);
}

void Engine::RemovePump(int id) {
  world_->RemovePump(id);
}

const EngineOptions& Engine::options() const {
  return world_->options;
}

void Application::Quit() {
  CurrentWorld().quitRequested = true;
}
bool Application::isFocused() {
  World* world = CurrentWorldOrNull();
  return world ? world->focused : false;
}

}  // namespace engine
