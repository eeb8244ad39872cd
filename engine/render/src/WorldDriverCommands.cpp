/*
 * Gives the driver commands that work the pointer and read object positions in a running engine.
 * Pointer commands turn request coordinates into screen pixels through ScreenPoint, queue input
 * and then run frames themselves, so the engine has had a frame to handle it before the command
 * returns. Argument checks throw CommandError and come before any input is queued, so a refused
 * request leaves no button pressed. The hold command ends with button 0 still down; release lets
 * it up.
 */
#include "engine/render/WorldDriverCommands.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/driver/CoreCommands.h"
#include "engine/driver/Driver.h"
#include "engine/ui/Input.h"
#include "engine/world/Camera.h"
#include "engine/world/Grid.h"

namespace engine::render {
namespace {

using driver::CommandError;
using driver::Request;
using driver::Value;

bool WorldSpace(const Request& r) {
  const auto space = r.OptString("space").value_or("screen");
  if (space != "screen" && space != "world")
    throw CommandError("field \"space\" must be \"screen\" or \"world\"");
  return space == "world";
}

// A point given in the request's space, as screen pixels; checked to lie on the screen.
Vector2 ScreenPoint(float x, float y, bool world) {
  world::Camera* cam = world::Camera::main();
  Vector2 p{x, y};
  if (world) {
    if (!cam) throw CommandError("a world point needs a main camera, and there is none");
    const Vector3 s = cam->WorldToScreenPoint({x, y, 0});
    p = {s.x, s.y};
  }
  // Width and height are exclusive: on an 800 pixel wide screen x may be 799.5 but not 800.
  // Without a main camera there is no size to check against, so a screen point passes as given.
  // The error quotes the request's own coordinates, not the projected ones.
  if (cam && (p.x < 0 || p.y < 0 || p.x >= cam->pixelWidth() || p.y >= cam->pixelHeight()))
    throw CommandError("the point (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") lies off the screen");
  return p;
}

Vector2 PairPoint(const Request& r, const char* field, bool world) {
  const Value* v = r.Find(field);
  if (!v || !v->IsArray() || v->Size() != 2 || !(*v)[0].IsNumber() || !(*v)[1].IsNumber())
    throw CommandError(std::string("field \"") + field + "\" must be [x, y]");
  return ScreenPoint((*v)[0].GetFloat(), (*v)[1].GetFloat(), world);
}

Value TapCommand(const Request& r) {
  Engine& engine = driver::RequireEngine();
  const Vector2 p = ScreenPoint(static_cast<float>(r.Number("x")),
                                static_cast<float>(r.Number("y")), WorldSpace(r));
  Input::QueuePointerMove(p);
  // Press and release are queued together, so the single frame below receives the whole tap.
  Input::QueuePointerButton(0, true);
  Input::QueuePointerButton(0, false);
  engine.RunFrame();
  return Value();
}

Value HoldCommand(const Request& r) {
  Engine& engine = driver::RequireEngine();
  const Vector2 p = ScreenPoint(static_cast<float>(r.Number("x")),
                                static_cast<float>(r.Number("y")), WorldSpace(r));
  const double seconds = r.Number("seconds");
  if (seconds < 0 || seconds > 60) throw CommandError("field \"seconds\" must be from 0 to 60");
  Input::QueuePointerMove(p);
  Input::QueuePointerButton(0, true);
  engine.RunFrame();
  // The clock is read after the frame that takes the press, so that frame does not count towards
  // the hold. With seconds at 0 no further frame runs; otherwise the last frame may overshoot the
  // end.
  const double until = Time::time() + seconds;
  while (Time::time() < until) engine.RunFrame();
  return Value();
}

Value ReleaseCommand(const Request&) {
  Engine& engine = driver::RequireEngine();
  Input::QueuePointerButton(0, false);
  engine.RunFrame();
  return Value();
}

Value DragWorldCommand(const Request& r) {
  Engine& engine = driver::RequireEngine();
  const bool world = WorldSpace(r);
  // Both ends are projected before the first frame, so a camera that moves during the drag does
  // not shift the path.
  const Vector2 a = PairPoint(r, "from", world);
  const Vector2 b = PairPoint(r, "to", world);
  Input::QueuePointerMove(a);
  Input::QueuePointerButton(0, true);
  engine.RunFrame();
  constexpr int kMoves = 8;
  for (int i = 1; i <= kMoves; ++i) {
    // Runs from 1/8 to 1, so the last move lands on the end point: from x 100 to 180 the moves go
    // to 110, 120 and so on up to 180.
    const float t = static_cast<float>(i) / kMoves;
    Input::QueuePointerMove({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    engine.RunFrame();
  }
  Input::QueuePointerButton(0, false);
  engine.RunFrame();
  return Value();
}

Value PositionCommand(const Request& r) {
  GameObject& o = driver::RequireObject(r.String("path"));
  const Vector3 p = o.transform().position();
  Value out(rapidjson::kObjectType);
  out.AddMember("x", p.x, r.alloc());
  out.AddMember("y", p.y, r.alloc());
  out.AddMember("z", p.z, r.alloc());
  if (auto gridPath = r.OptString("grid")) {
    GameObject& g = driver::RequireObject(*gridPath);
    Vector3Int cell;
    // A Tilemap is preferred when the object has both components. The cell's z is left out of the
    // reply.
    if (auto* map = g.GetComponent<world::Tilemap>())
      cell = map->WorldToCell(p);
    else if (auto* grid = g.GetComponent<world::Grid>())
      cell = grid->WorldToCell(p);
    else
      throw CommandError(g.path() + " has no Grid or Tilemap");
    Value c(rapidjson::kObjectType);
    c.AddMember("x", cell.x, r.alloc());
    c.AddMember("y", cell.y, r.alloc());
    // AddMember moves c into the reply and leaves it null, so its members must be added first.
    out.AddMember("cell", c, r.alloc());
  }
  return out;
}

}  // namespace

void RegisterWorldDriverCommands() {
  driver::RegisterCommand("tap", TapCommand);
  driver::RegisterCommand("hold", HoldCommand);
  driver::RegisterCommand("release", ReleaseCommand);
  driver::RegisterCommand("drag_world", DragWorldCommand);
  driver::RegisterCommand("position", PositionCommand);
}

}  // namespace engine::render
