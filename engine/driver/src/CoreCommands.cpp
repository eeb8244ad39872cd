/*
 * Answers the driver's core commands by looking at the running game or moving it on.
 * RegisterCoreCommands fills the command table; most handlers read their fields, find the engine,
 * object or component through the Require functions, and return JSON made with the request's
 * allocator. What is missing is thrown as CommandError, which becomes the error answer. The step
 * and wait commands run frames inside the handler, so their answer comes after those frames.
 */
#include "engine/driver/CoreCommands.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"

namespace engine::driver {
namespace {

// Steps and waits are bounded so that a typing error in a request cannot hang the game.
constexpr double kMaxFrames = 1'000'000;
constexpr double kMaxSeconds = 24 * 3600;

StateProvider& Provider() {
  // Created on first use, so a provider can be set even during static initialization. Until then
  // it is empty, which State tests.
  static StateProvider provider;
  return provider;
}

Value Text(std::string_view s, Allocator& a) {
  // Given an allocator, RapidJSON copies the characters, so a temporary string may be passed.
  return Value(s.data(), static_cast<rapidjson::SizeType>(s.size()), a);
}

Value Describe(const GameObject& o, Allocator& a, bool withChildren) {
  Value v(rapidjson::kObjectType);
  v.AddMember("name", Text(o.name(), a), a);
  v.AddMember("path", Text(o.path(), a), a);
  v.AddMember("tag", Text(o.tag(), a), a);
  v.AddMember("active", o.activeSelf(), a);
  v.AddMember("activeInHierarchy", o.activeInHierarchy(), a);
  Value components(rapidjson::kArrayType);
  for (const auto& c : o.components()) {
    if (c) components.PushBack(Text(c->typeInfo().name(), a), a);
  }
  // AddMember and PushBack take a value over and leave the source null, so components must be
  // filled before this.
  v.AddMember("components", components, a);
  if (withChildren) {
    Value children(rapidjson::kArrayType);
    for (const GameObject* child : o.childObjects()) {
      if (child != nullptr) children.PushBack(Describe(*child, a, true), a);
    }
    v.AddMember("children", children, a);
  }
  return v;
}

Component& RequireComponent(GameObject& o, std::string_view type) {
  Component* c = o.GetComponent(type);
  if (c == nullptr) {
    std::string have;
    for (const auto& own : o.components()) {
      if (own) have += (have.empty() ? "" : ", ") + own->typeInfo().name();
    }
    throw CommandError(
        fmt::format("\"{}\" has no component {} (it has: {})", o.path(), type, have));
  }
  return *c;
}

Arg ToArg(const Value* v) {
  // A missing arg and a null one both give the empty Arg.
  if (v == nullptr || v->IsNull()) return {};
  if (v->IsBool()) return Arg(v->GetBool());
  // Tested before IsNumber, which is also true for integers: 3 stays an integer, while 3.5, or a
  // whole number too big for 64 bits, becomes a double.
  if (v->IsInt64()) return Arg(v->GetInt64());
  if (v->IsNumber()) return Arg(v->GetDouble());
  if (v->IsString()) return Arg(std::string(v->GetString(), v->GetStringLength()));
  throw CommandError("field \"arg\" must be a boolean, a number or a text");
}

// Every active object in the scene, depth first.
template <class F>
bool AnyActiveObject(const GameObject& o, const F& f) {
  // An inactive object makes everything below it inactive, so the whole branch is skipped.
  if (!o.activeInHierarchy()) return false;
  if (f(o)) return true;
  for (const GameObject* child : o.childObjects()) {
    if (child != nullptr && AnyActiveObject(*child, f)) return true;
  }
  return false;
}

// A component field named "text" that holds the given text.
bool ShowsText(const GameObject& o, std::string_view text) {
  rapidjson::Document scratch;
  for (const auto& c : o.components()) {
    if (!c || !c->isActiveAndEnabled()) continue;
    const FieldInfo* f = c->typeInfo().FindField("text");
    if (f == nullptr) continue;
    Value out;
    f->write(*c, out, scratch.GetAllocator());
    // A part is enough, with case respected: "Log" is found in "Login". An empty text matches
    // whatever string the field holds.
    if (out.IsString() && std::string_view(out.GetString(), out.GetStringLength()).find(text) !=
                              std::string_view::npos) {
      return true;
    }
  }
  return false;
}

int FrameCount(const Request& r) {
  const double frames = r.Number("frames");
  // The range test guards the cast to int; the floor test turns away fractions such as 2.5.
  if (frames < 0 || frames > kMaxFrames || std::floor(frames) != frames) {
    throw CommandError(fmt::format("field \"frames\" must be a whole number from 0 to {}",
                                   static_cast<int>(kMaxFrames)));
  }
  return static_cast<int>(frames);
}

double Seconds(const Request& r, std::string_view field, double fallback) {
  const double s = r.OptNumber(field).value_or(fallback);
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. An
  // absent field gives the fallback.
  if (!(s >= 0 && s <= kMaxSeconds)) {
    throw CommandError(
        fmt::format("field \"{}\" must be from 0 to {} seconds", field, kMaxSeconds));
  }
  return s;
}

Value Clock(Allocator& a) {
  Value v(rapidjson::kObjectType);
  v.AddMember("frame", static_cast<std::int64_t>(Time::frameCount()), a);
  v.AddMember("time", Time::time(), a);
  return v;
}

Value Scene(const Request& r) {
  // Called for its check alone: without an engine it throws.
  RequireEngine();
  return Text(SceneManager::GetActiveScene().name(), r.alloc());
}

Value Tree(const Request& r) {
  RequireEngine();
  if (auto path = r.OptString("path")) return Describe(RequireObject(*path), r.alloc(), true);
  Value roots(rapidjson::kArrayType);
  for (const GameObject* o : SceneManager::GetActiveScene().GetRootGameObjects()) {
    if (o != nullptr) roots.PushBack(Describe(*o, r.alloc(), true), r.alloc());
  }
  return roots;
}

Value Find(const Request& r) {
  RequireEngine();
  Value found(rapidjson::kArrayType);
  auto add = [&](const GameObject* o) {
    // No match adds nothing, so the answer is an empty array and not an error, which lets a caller
    // test that something is absent.
    if (o != nullptr) found.PushBack(Describe(*o, r.alloc(), false), r.alloc());
  };
  // The first field present wins: with both path and name, name is ignored.
  if (auto path = r.OptString("path")) {
    add(GameObject::FindByPath(*path));
  } else if (auto name = r.OptString("name")) {
    add(GameObject::Find(*name));
  } else if (auto tag = r.OptString("tag")) {
    for (const GameObject* o : GameObject::FindGameObjectsWithTag(*tag)) add(o);
  } else {
    throw CommandError("give one of the fields \"path\", \"name\" or \"tag\"");
  }
  return found;
}

Value Get(const Request& r) {
  RequireEngine();
  GameObject& o = RequireObject(r.String("path"));
  Component& c = RequireComponent(o, r.String("component"));
  const std::string field = r.String("field");
  const FieldInfo* f = c.typeInfo().FindField(field);
  if (f == nullptr) {
    std::string have;
    for (const auto& info : c.typeInfo().fields()) have += (have.empty() ? "" : ", ") + info.name;
    throw CommandError(fmt::format("{} has no serialized field \"{}\" (it has: {})",
                                   c.typeInfo().name(), field, have));
  }
  Value out;
  f->write(c, out, r.alloc());
  return out;
}

Value Call(const Request& r) {
  RequireEngine();
  GameObject& o = RequireObject(r.String("path"));
  Component& c = RequireComponent(o, r.String("component"));
  const std::string method = r.String("method");
  // Converted before the call, so an unusable arg is refused without the method having run.
  const Arg arg = ToArg(r.Find("arg"));
  try {
    // False means there is no such handler. The CommandError thrown here is not an ArgumentError,
    // so the catch below lets it through.
    if (!InvokeMethod(c, method, arg)) {
      throw CommandError(fmt::format("{} has no handler \"{}\"", c.typeInfo().name(), method));
    }
  } catch (const ArgumentError& e) {
    throw CommandError(e.what());
  }
  return Value();
}

Value Step(const Request& r) {
  Engine& engine = RequireEngine();
  const int frames = FrameCount(r);
  // A quit request ends the loop early, so the answer may show fewer frames than asked. With 0
  // frames it just reads the clock.
  for (int i = 0; i < frames && !engine.quitRequested(); ++i) engine.RunFrame();
  return Clock(r.alloc());
}

Value Advance(const Request& r) {
  Engine& engine = RequireEngine();
  // Seconds would quietly take 0 for an absent field, so presence is checked first.
  if (!r.Has("seconds")) throw CommandError("missing field \"seconds\"");
  const double seconds = Seconds(r, "seconds", 0);
  engine.Advance(seconds);
  return Clock(r.alloc());
}

Value Wait(const Request& r) {
  RequireEngine();
  const double timeout = Seconds(r, "timeout", 10);
  std::function<bool()> done;
  std::string what;
  if (auto scene = r.OptString("scene")) {
    what = fmt::format("scene \"{}\"", *scene);
    // The name is copied into the lambda, since scene goes out of scope before done is called. The
    // other two branches copy theirs too.
    done = [name = *scene] {
      return SceneManager::GetActiveScene().name() == name;
    };
  } else if (auto path = r.OptString("path")) {
    what = fmt::format("an active object at \"{}\"", *path);
    done = [p = *path] {
      const GameObject* o = GameObject::FindByPath(p);
      return o != nullptr && o->activeInHierarchy();
    };
  } else if (auto text = r.OptString("text")) {
    what = fmt::format("the text \"{}\"", *text);
    done = [t = *text] {
      for (const GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects()) {
        if (root != nullptr &&
            AnyActiveObject(*root, [&](const GameObject& o) { return ShowsText(o, t); })) {
          return true;
        }
      }
      return false;
    };
  } else {
    throw CommandError("give one of the fields \"scene\", \"path\" or \"text\"");
  }
  // The condition is tested before the first frame, so a wait for something already there runs no
  // frame.
  if (!RunFramesUntil(done, timeout)) {
    throw CommandError(fmt::format("{} did not appear within {} s", what, timeout));
  }
  return Clock(r.alloc());
}

Value State(const Request& r) {
  if (!Provider()) throw CommandError("the game has not registered its state yet");
  return Provider()(r.alloc());
}

Value Prefs(const Request& r) {
  const auto value = PlayerPrefs::Get(r.String("key"));
  if (!value) return Value();
  if (const auto* s = std::get_if<std::string>(&*value)) return Text(*s, r.alloc());
  if (const auto* i = std::get_if<int>(&*value)) return Value(*i);
  // Neither text nor int, so a float is expected; std::get would throw for another type. It is
  // widened to double for JSON.
  return Value(static_cast<double>(std::get<float>(*value)));
}

Value Logs(const Request& r) {
  const double since = r.OptNumber("since").value_or(0);
  // Must precede the cast: turning a negative double such as -1 into an unsigned integer is
  // undefined.
  if (since < 0) throw CommandError("field \"since\" must not be negative");
  Value lines(rapidjson::kArrayType);
  for (const auto& line : log::RecentLines(static_cast<std::uint64_t>(since))) {
    Value v(rapidjson::kObjectType);
    v.AddMember("seq", static_cast<std::uint64_t>(line.seq), r.alloc());
    v.AddMember("level", Text(line.level, r.alloc()), r.alloc());
    v.AddMember("text", Text(line.text, r.alloc()), r.alloc());
    lines.PushBack(v, r.alloc());
  }
  return lines;
}

// The owner of the frame loop stops once the answer is sent.
Value Quit(const Request&) {
  RequireEngine();
  Application::Quit();
  return Value();
}

}  // namespace

Engine& RequireEngine() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) throw CommandError("no engine is running");
  return *engine;
}

GameObject& RequireObject(std::string_view path) {
  GameObject* o = GameObject::FindByPath(path);
  if (o == nullptr) throw CommandError(fmt::format("no object at path \"{}\"", path));
  return *o;
}

bool RunFramesUntil(const std::function<bool()>& done, double timeoutSeconds) {
  Engine& engine = RequireEngine();
  const double start = Time::realtimeSinceStartup();
  while (!done()) {
    // The time is checked between frames, so a long frame can overrun the limit. A timeout of 0
    // tests done once and runs no frame.
    if (engine.quitRequested() || Time::realtimeSinceStartup() - start >= timeoutSeconds) {
      return false;
    }
    engine.RunFrame();
  }
  return true;
}

void SetStateProvider(StateProvider provider) {
  // Replaces the earlier provider; an empty one brings back the error answer of State.
  Provider() = std::move(provider);
}

void RegisterCoreCommands() {
  // RegisterCommand replaces a handler of the same name, so a repeated call changes nothing here,
  // and a module that registers one of these names later takes it over.
  RegisterCommand("scene", Scene);
  RegisterCommand("tree", Tree);
  RegisterCommand("find", Find);
  RegisterCommand("get", Get);
  RegisterCommand("call", Call);
  RegisterCommand("step", Step);
  RegisterCommand("advance", Advance);
  RegisterCommand("wait", Wait);
  RegisterCommand("state", State);
  RegisterCommand("prefs", Prefs);
  RegisterCommand("logs", Logs);
  RegisterCommand("quit", Quit);
}

}  // namespace engine::driver
