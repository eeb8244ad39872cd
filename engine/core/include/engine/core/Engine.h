#pragma once
// Engine: the frame loop and the owner of everything in the object tree. One Engine exists at a
// time; the static facades (GameObject::Find, SceneManager, Time, Object::Destroy...) act on it
// and throw MissingReferenceError when none exists. Main thread only.
//
// One frame (RunFrame):
//   1. the clock advances (frameCount, deltaTime, time)
//   2. pumps run (network clients deliver what arrived; their callbacks run here)
//   3. Start for every component enabled since the last frame (in enable order; components
//      enabled by these Starts also start now)
//   4. FixedUpdate for each whole 0.02 s physics step due (possibly none)
//   5. Update, then LateUpdate (in enable order; components enabled during a phase take part
//      from the next frame on)
//   6. routine continuations (order in Routine.h), then WaitForEndOfFrame continuations
//   7. deferred Destroy requests that are due, in request order (OnDisable, then OnDestroy,
//      children after their parent)
//   8. a requested scene load: the new file is read first; then the old scene's objects are
//      destroyed (objects kept with DontDestroyOnLoad stay) and the new ones get Awake/OnEnable
// An exception escaping any callback is logged and reported to the crash log; the frame goes on.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace engine {

class World;

// The source tree's content folder, where content is read when nothing else is set.
std::filesystem::path DefaultContentRoot();

struct EngineOptions {
  // Real clock for a window; otherwise each frame is exactly frameStep seconds.
  bool realClock = false;
  double frameStep = 1.0 / 60;
  // The content folder: scenes/, prefabs/, pictures, sounds, animators, translations. The one
  // place content is looked up for the engine's life (ContentRoot()); the game fills it from
  // the configuration value "contentRoot".
  std::filesystem::path contentRoot = DefaultContentRoot();
};

// The running engine's content folder, or DefaultContentRoot() while none runs.
std::filesystem::path ContentRoot();

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  // Sends OnApplicationQuit (when not sent yet) and destroys every object.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine, or null.
  static Engine* Current();

  void RunFrame();
  void Step(int frames);
  // Runs frames until the clock has moved on by `seconds` (at least one frame). On the virtual
  // clock this is ceil(seconds / frameStep) frames.
  void Advance(double seconds);

  // Loads a scene now, outside the frame loop (start-up); throws SceneError when it cannot.
  void LoadSceneNow(const std::string& name);

  // Window events, delivered to enabled components of active objects.
  void SetApplicationFocus(bool hasFocus);
  void SetApplicationPause(bool paused);
  bool isFocused() const;
  // Set by Application::Quit; the owner of the loop stops running frames and destroys the Engine.
  bool quitRequested() const;
  // Sends OnApplicationQuit once.
  void SendApplicationQuit();

  // A function run once per frame before Start (step 2); returns an id for RemovePump.
  int AddPump(std::function<void()> pump);
  void RemovePump(int id);

  const EngineOptions& options() const;
  World& world() { return *world_; }

 private:
  std::unique_ptr<World> world_;
};

struct Application {
  // Asks the loop to stop after this frame.
  static void Quit();
  static bool isFocused();
};

}  // namespace engine
