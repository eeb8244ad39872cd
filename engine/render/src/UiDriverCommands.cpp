/*
 * Lets a driver play the UI from outside: each command finds its objects by path, queues the input
 * a player would give, runs frames so that the engine handles it, and answers with a JSON value.
 * PressPoint and Reachable turn an object into a screen point, and refuse with a CommandError when
 * it cannot be pressed. Checks come before the input is queued, so a refused command leaves no
 * half-finished press behind. A few commands only read state or set text directly, without running
 * a frame. RegisterUiDriverCommands ties the handlers to their command names.
 */
#include "engine/render/UiDriverCommands.h"

#include <cmath>

#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/driver/CoreCommands.h"
#include "engine/driver/Driver.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "engine/world/Camera.h"

namespace engine::render {
namespace {

using driver::CommandError;
using driver::Request;
using driver::Value;

// Where a real pointer would press the object: the centre of its UI rectangle, or for a world
// object the screen point of its position.
Vector2 PressPoint(GameObject& o) {
  if (!o.activeInHierarchy()) throw CommandError(o.path() + " is not shown");
  if (o.transform().isRect()) {
    ui::UiSystem::Get().Rebuild();
    const Rect r = ui::UiSystem::ScreenRect(static_cast<RectTransform&>(o.transform()));
    // A rectangle at 100, 40 that is 200 wide and 60 high is pressed at 200, 70.
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  world::Camera* cam = world::Camera::main();
  if (!cam) throw CommandError(o.path() + " is a world object and there is no camera");
  const Vector3 s = cam->WorldToScreenPoint(o.transform().position());
  return {s.x, s.y};
}

// The point, checked to reach the object (or something inside it) first.
Vector2 Reachable(GameObject& o) {
  const Vector2 p = PressPoint(o);
  // World objects are not tested against the UI, so nothing here tells whether a panel lies over
  // them.
  if (!o.transform().isRect()) return p;
  GameObject* top = ui::UiSystem::Get().Raycast(p);
  if (!top) throw CommandError(o.path() + " takes no pointer presses at its centre");
  // A hit on a child counts as a hit on the object, as with a label inside a button.
  if (top != &o && !top->transform().IsChildOf(o.transform()))
    throw CommandError(o.path() + " is covered by " + top->path());
  return p;
}

// {"seconds": S}: runs S seconds of frames and tells how loud the mix was meanwhile (what the
// speakers would have played, captured without a device): {"rms": R, "peak": P}.
Value AudioCommand(const Request& r) {
  Engine& engine = driver::RequireEngine();
  const double seconds = r.OptNumber("seconds").value_or(1);
  // Checked before the capture starts, so a refused request leaves none running.
  if (seconds <= 0 || seconds > 60) throw CommandError("field \"seconds\" must be in (0, 60]");
  audio::Mixer::StartCapture();
  engine.Advance(seconds);
  const std::vector<float> heard = audio::Mixer::TakeCapture();
  double sum = 0, peak = 0;
  for (float s : heard) {
    // Samples 0.5 and -0.5 give a sum of 0.5, a mean of 0.25, and so rms 0.5 and peak 0.5.
    sum += static_cast<double>(s) * s;
    peak = std::max(peak, static_cast<double>(std::abs(s)));
  }
  Value out(rapidjson::kObjectType);
  // With no samples the mean would be 0/0, so silence is reported instead.
  out.AddMember("rms", heard.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(heard.size())),
                r.alloc());
  out.AddMember("peak", peak, r.alloc());
  return out;
}

void Click(Engine& engine, Vector2 p) {
  // The move goes first so that the press lands at `p`. Press and release are both queued before
  // the one frame runs.
  Input::QueuePointerMove(p);
  Input::QueuePointerButton(0, true);
  Input::QueuePointerButton(0, false);
  engine.RunFrame();
}

Value Str(const std::string& s, const Request& r) {
  // Given an allocator, RapidJSON copies the characters, so `s` may be a temporary or change
  // later. The explicit length keeps any zero bytes.
  return Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), r.alloc());
}

Value ClickCommand(const Request& r) {
  Engine& engine = driver::RequireEngine();
  // Reachable throws before Click queues anything. The empty Value in the reply is JSON null.
  Click(engine, Reachable(driver::RequireObject(r.String("path"))));
  return Value();
}

Value ToggleCommand(const Request& r) {
  Engine& engine = driver::RequireEngine();
  GameObject& o = driver::RequireObject(r.String("path"));
  const bool on = r.Bool("on");
  auto* toggle = o.GetComponent<ui::Toggle>();
  if (!toggle) throw CommandError(o.path() + " has no Toggle");
  // Held weakly across the click: its handlers may destroy the toggle (a screen change).
  const Ref<ui::Toggle> held(toggle);
  // A toggle already in the wanted state is not clicked, nor checked for being covered.
  if (toggle->isOn != on) Click(engine, Reachable(o));
  // Answers with the state after the click, not the one asked for, as handlers may have changed
  // it. A destroyed toggle answers false.
  return Value(held && held->isOn);
}

Value DragCommand(const Request& r) {
  Engine& engine = driver::RequireEngine();
  GameObject& from = driver::RequireObject(r.String("from"));
  GameObject& to = driver::RequireObject(r.String("to"));
  const Vector2 a = Reachable(from);
  // The target is only located, not checked for cover; "releasedOver" tells what was really there.
  // Both points are fixed before the press and do not follow objects that move during the drag.
  const Vector2 b = PressPoint(to);
  Input::QueuePointerMove(a);
  Input::QueuePointerButton(0, true);
  // The press gets a frame of its own before the pointer starts to move.
  engine.RunFrame();
  constexpr int kMoves = 8;
  for (int i = 1; i <= kMoves; ++i) {
    // From x 100 to 180 the pointer steps through 110, 120 and so on; at i = 8, t is exactly 1 and
    // it stands on the target.
    const float t = static_cast<float>(i) / kMoves;
    Input::QueuePointerMove({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    engine.RunFrame();
  }
  // Looked up before the release, whose handlers may move or destroy the object. The path is kept
  // as a string for the same reason.
  GameObject* under = ui::UiSystem::Get().Raycast(b);
  const std::string underPath = under ? under->path() : std::string();
  Input::QueuePointerButton(0, false);
  engine.RunFrame();
  engine.RunFrame();
  engine.RunFrame();
  Value out(rapidjson::kObjectType);
  // Null when the pointer was over no UI object.
  out.AddMember("releasedOver", underPath.empty() ? Value() : Str(underPath, r), r.alloc());
  return out;
}

Value SetTextCommand(const Request& r) {
  GameObject& o = driver::RequireObject(r.String("path"));
  const std::string text = r.String("text");
  if (auto* field = o.GetComponent<ui::InputField>()) {
    field->SetText(text);
    // The text is set without focus or typing, so the end of editing is announced by hand for its
    // listeners to run.
    field->onEndEdit.Invoke(field->text);
    // Replies with what the field now holds, which is also what the listeners were given.
    return Str(field->text, r);
  }
  if (auto* label = o.GetComponent<ui::Text>()) {
    label->text = text;
    return Str(label->text, r);
  }
  throw CommandError(o.path() + " has no InputField or Text");
}

Value TextCommand(const Request& r) {
  GameObject& o = driver::RequireObject(r.String("path"));
  if (auto* field = o.GetComponent<ui::InputField>()) return Str(field->text, r);
  // Unlike set_text, this also searches the children, so the path of a button can give its
  // caption.
  if (auto* label = o.GetComponentInChildren<ui::Text>(true)) return Str(label->text, r);
  throw CommandError(o.path() + " has no InputField or Text");
}

// The keys the driver can press, by the names the player sees on the keyboard.
KeyCode KeyNamed(const std::string& name) {
  static const std::pair<const char*, KeyCode> kKeys[] = {{"Enter", KeyCode::Return},
                                                          {"Escape", KeyCode::Escape},
                                                          {"Backspace", KeyCode::Backspace},
                                                          {"Delete", KeyCode::Delete},
                                                          {"Left", KeyCode::Left},
                                                          {"Right", KeyCode::Right},
                                                          {"Up", KeyCode::Up},
                                                          {"Down", KeyCode::Down},
                                                          {"Home", KeyCode::Home},
                                                          {"End", KeyCode::End},
                                                          {"Tab", KeyCode::Tab},
                                                          {"Space", KeyCode::Space},
                                                          {"A", KeyCode::A},
                                                          {"C", KeyCode::C},
                                                          {"V", KeyCode::V},
                                                          {"X", KeyCode::X}};
  // Names must match exactly, so "enter" is refused. The list in the error below is written by
  // hand and must follow the table.
  for (const auto& [n, key] : kKeys)
    if (name == n) return key;
  throw CommandError("unknown key \"" + name +
                     "\" (Enter, Escape, Backspace, Delete, Left, Right, Up, Down, Home, End, Tab, "
                     "Space, A, C, V, X)");
}

// {key, shift?, ctrl?}: one key press, then a frame.
Value KeyCommand(const Request& r) {
  Engine& engine = driver::RequireEngine();
  const KeyCode key = KeyNamed(r.String("key"));
  // Has comes first because both modifiers are optional; a missing one counts as not held.
  const bool shift = r.Has("shift") && r.Bool("shift");
  const bool ctrl = r.Has("ctrl") && r.Bool("ctrl");
  Input::QueueKey(key, shift, ctrl);
  engine.RunFrame();
  return Value();
}

// {text}: typed as the keyboard types it (into the focused field), then a frame.
Value TypeCommand(const Request& r) {
  Engine& engine = driver::RequireEngine();
  Input::QueueText(r.String("text"));
  engine.RunFrame();
  return Value();
}

// {path}: the pointer moves over the object's centre, then a frame.
Value HoverCommand(const Request& r) {
  Engine& engine = driver::RequireEngine();
  Input::QueuePointerMove(Reachable(driver::RequireObject(r.String("path"))));
  engine.RunFrame();
  return Value();
}

// {path, y, x?}: the pointer over the object, the wheel turned by notches (y > 0: up), a frame.
Value ScrollCommand(const Request& r) {
  Engine& engine = driver::RequireEngine();
  GameObject& o = driver::RequireObject(r.String("path"));
  const auto notches = [&](const char* name) {
    // An axis left out does not scroll.
    return static_cast<float>(r.OptNumber(name).value_or(0));
  };
  // PressPoint rather than Reachable: a covered object is not refused, and the wheel turns over
  // whatever lies at that point.
  Input::QueuePointerMove(PressPoint(o));
  Input::QueueScroll({notches("x"), notches("y")});
  engine.RunFrame();
  return Value();
}

Value ScreenshotCommand(const Request& r) {
  const std::string file = r.String("file");
  std::string error;
  // The file is used as the request gives it; the pictures folder plays no part here.
  if (!SaveScreenshot(file, &error)) throw CommandError(error);
  return Str(file, r);
}

Value FocusedCommand(const Request& r) {
  // Called only for its check; the engine itself is not needed.
  driver::RequireEngine();
  const GameObject* selected = ui::EventSystem::current().currentSelectedGameObject();
  return selected != nullptr ? Str(selected->path(), r) : Value();
}

}  // namespace

void RegisterUiDriverCommands() {
  // These names are what requests are matched by, so renaming one breaks the scripts that send it.
  driver::RegisterCommand("click", ClickCommand);
  driver::RegisterCommand("toggle", ToggleCommand);
  driver::RegisterCommand("drag", DragCommand);
  driver::RegisterCommand("set_text", SetTextCommand);
  driver::RegisterCommand("text", TextCommand);
  driver::RegisterCommand("screenshot", ScreenshotCommand);
  driver::RegisterCommand("key", KeyCommand);
  driver::RegisterCommand("type", TypeCommand);
  driver::RegisterCommand("hover", HoverCommand);
  driver::RegisterCommand("scroll", ScrollCommand);
  driver::RegisterCommand("audio", AudioCommand);
  driver::RegisterCommand("focused", FocusedCommand);
}

}  // namespace engine::render
