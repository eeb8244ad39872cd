/*
 * Moves the hero over the world map and remembers where it stands. Start restores the stored
 * position and places the camera. A tap accepted by Tap sets target, FixedUpdate walks towards it
 * through Step, and Update turns the Animator's flags to the walking direction and saves the
 * position. Tapping the cell the hero already stands in opens the location there through
 * WorldController. Taps are ignored while the camera reports an open window or when the press was
 * on a widget.
 */
#include "client/world/WorldCharacter.h"

#include <rapidjson/document.h>

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "client/core/MainController.h"
#include "client/world/MoveWorldCamera.h"
#include "client/world/WorldController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Input.h"
#include "engine/world/Physics2D.h"

namespace velmora {
namespace {

constexpr const char* kWorldPosition = "WorldPosition";

// Reads what PositionJson writes. Text that is not a JSON object, or that lacks a numeric x or y,
// gives nothing; a missing z counts as 0.
std::optional<engine::Vector3> ParsePosition(const std::string& text) {
  rapidjson::Document d;
  d.Parse(text.c_str(), text.size());
  if (d.HasParseError() || !d.IsObject()) return std::nullopt;
  auto number = [&](const char* k) -> std::optional<float> {
    if (!d.HasMember(k) || !d[k].IsNumber()) return std::nullopt;
    return d[k].GetFloat();
  };
  const auto x = number("x"), y = number("y"), z = number("z");
  if (!x || !y) return std::nullopt;
  return engine::Vector3{*x, *y, z.value_or(0)};
}

std::string PositionJson(engine::Vector3 p) {
  // The doubled braces are fmt's way of writing literal ones. The point (1.5, 2, 0) gives
  // {"x":1.5,"y":2,"z":0}.
  return fmt::format(R"({{"x":{},"y":{},"z":{}}})", p.x, p.y, p.z);
}

}  // namespace

void WorldCharacter::Reflect(engine::TypeBuilder& t) {
  t.Field("cam", &WorldCharacter::cam)
      .Field("map", &WorldCharacter::map)
      .Field("target", &WorldCharacter::target)
      .Field("speed", &WorldCharacter::speed)
      .Field("savedpostion", &WorldCharacter::savedpostion)
      .Field("Animator", &WorldCharacter::Animator)
      .Field("worldCamera", &WorldCharacter::worldCamera);
}

engine::Vector3 WorldCharacter::BlockMove(engine::Vector3 hero, engine::Vector3 camera) {
  engine::Vector3 p = hero;
  if (p.x + camera.x <= MoveWorldCamera::leftSide) p.x = MoveWorldCamera::leftSide;
  if (p.x + camera.x >= MoveWorldCamera::rightSide) p.x = MoveWorldCamera::rightSide;
  if (p.y + camera.y <= MoveWorldCamera::down) p.y = MoveWorldCamera::down;
  if (p.y + camera.y >= MoveWorldCamera::top) p.y = MoveWorldCamera::top;
  p.z = hero.z;
  return p;
}

// Sets one flag at most, for the axis with the larger distance. From (0, 0) to (3, 1) the x
// distance wins and the target lies to the right, so only right is set. Equal distances count as
// horizontal. Closer than 0.1 on both axes counts as arrived and sets none.
WorldCharacter::Facing WorldCharacter::FacingFor(engine::Vector3 hero, engine::Vector3 to) {
  Facing f;
  const float dx = std::fabs(to.x - hero.x), dy = std::fabs(to.y - hero.y);
  if (dx < 0.1f && dy < 0.1f) return f;
  const bool above = hero.y <= to.y, left = hero.x >= to.x;
  const bool vertical = dy > dx;
  if (above) {
    f.up = vertical;
  } else {
    f.down = vertical;
  }
  if (left) {
    f.left = !vertical;
  } else {
    f.right = !vertical;
  }
  return f;
}

// Moves by up to step per call, then covers a further small share of the rest that depends on dt.
// From 0 to 10 with step 2 and dt 0.02, the first part reaches 2, k is 0.04 / 10 = 0.004, and the
// second adds 8 * 0.004, giving 2.032. The z of from is kept.
engine::Vector3 WorldCharacter::Step(engine::Vector3 from, engine::Vector3 to, float step,
                                     float dt) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float distance = std::hypot(dx, dy);
  // Also protects the divisions by distance below.
  if (distance <= 0) return from;
  engine::Vector3 p = from;
  // Lands exactly on the target when it is within one step, so the hero does not overshoot and
  // swing back and forth.
  if (distance <= step) {
    p.x = to.x;
    p.y = to.y;
  } else {
    p.x += dx / distance * step;
    p.y += dy / distance * step;
  }
  const float k = std::fmin(1.f, step * dt / distance);
  p.x += (to.x - p.x) * k;
  p.y += (to.y - p.y) * k;
  return p;
}

// An active premium doubles the step. Before the character has arrived the plain speed applies.
float WorldCharacter::StepLength() const {
  const auto& hero = MainController::character;
  const bool premium = hero && hero->premium && hero->premium->active;
  return premium ? speed * 2 : speed;
}

void WorldCharacter::Start() {
  const std::string stored = engine::PlayerPrefs::GetString(kWorldPosition);
  if (!stored.empty()) {
    if (auto p = ParsePosition(stored)) {
      transform().SetPosition(*p);
      savedpostion = *p;
    } else {
      engine::log::Error(
          "The stored WorldPosition is not a position: {}; the hero starts at its "
          "place on the map.",
          stored);
    }
  }
  lastSaved_ = stored;
  // Taken after the stored position is applied; otherwise the hero would set off for its old place
  // in the scene.
  target = transform().position();
  if (engine::world::Camera* c = cam.get()) {
    const engine::Vector3 camera = c->transform().position();
    engine::Vector3 start = BlockMove(transform().position(), camera);
    // The camera takes over x and y but keeps its own z.
    start.z = camera.z;
    c->transform().SetPosition(start);
  }
}

// A tap counts only if the topmost check finds no collider or one tagged "World", and no collider
// lies on the straight line from the hero to the point. There is no path search: a blocked tap
// leaves the old target in force.
void WorldCharacter::Tap(engine::Vector2 screenPoint) {
  engine::world::Camera* c = cam.get();
  if (!c) return;
  const engine::Vector3 world = c->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0});
  const engine::Vector2 point{world.x, world.y};
  if (engine::world::Collider2D* hit = engine::world::Physics2D::OverlapPoint(point))
    if (!hit->CompareTag("World")) return;
  const engine::Vector3 hero = transform().position();
  if (engine::world::Physics2D::Linecast({hero.x, hero.y}, point)) {
    engine::log::Info("blocked");
    return;
  }
  // Set before the cell test, so a tap within the hero's own cell still moves it there as well as
  // opening the location.
  target = {point.x, point.y, hero.z};
  engine::world::Tilemap* m = map.get();
  if (m && m->WorldToCell(target) == m->WorldToCell(hero))
    if (engine::GameObject* world = engine::GameObject::Find("World"))
      if (auto* controller = world->GetComponent<WorldController>()) controller->OpenLocation();
}

void WorldCharacter::Update() {
  Animate();
  MoveWorldCamera* mover = worldCamera.get();
  // Without a camera mover assigned, no window can block the taps.
  const bool canMove = !mover || mover->CanMove();
  if (canMove && engine::Input::GetMouseButtonUp(0) && !MoveWorldCamera::PressedOnWidgets()) {
    const engine::Vector3 pointer = engine::Input::mousePosition();
    Tap({pointer.x, pointer.y});
  }
  SavePosition();
}

void WorldCharacter::Animate() {
  engine::world::Animator* a = Animator.get();
  if (!a) return;
  const Facing f = FacingFor(transform().position(), target);
  a->SetBool("UP", f.up);
  a->SetBool("DOWN", f.down);
  a->SetBool("LEFT", f.left);
  a->SetBool("RIGHT", f.right);
}

void WorldCharacter::SavePosition() {
  const engine::Vector3 p = transform().position();
  if (std::trunc(p.x) == std::trunc(savedpostion.x) &&
      std::trunc(p.y) == std::trunc(savedpostion.y))
    return;
  // Each write is durable; a hero standing still writes nothing.
  std::string json = PositionJson(p);
  if (json == lastSaved_) return;
  engine::PlayerPrefs::SetString(kWorldPosition, json);
  lastSaved_ = std::move(json);
}

void WorldCharacter::FixedUpdate() {
  engine::Vector3 p = Step(transform().position(), target, StepLength(), engine::Time::deltaTime());
  // Step leaves z alone, so the hero is put on its fixed depth here, whatever z the stored
  // position had.
  p.z = heroZ;
  transform().SetPosition(p);
}

}  // namespace velmora
