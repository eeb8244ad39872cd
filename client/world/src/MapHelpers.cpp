/*
 * Small independent components for maps. GlobalMapMove turns a mouse release into a target point
 * and asks for a battle on touching an NPC. LocalMapNPC cuts a picture strip into frames and plays
 * them in a loop. MoveCamera follows the player at a fixed offset, and ClickController spawns an
 * effect where the mouse is pressed.
 */
#include "client/world/MapHelpers.h"

#include <memory>
#include <string>

#include "client/core/MainController.h"
#include "client/core/ScenesManager.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Sprite.h"
#include "engine/log/Log.h"
#include "engine/ui/Input.h"
#include "engine/world/SpriteRenderer.h"

namespace velmora {

// ---- GlobalMapMove ----

void GlobalMapMove::Reflect(engine::TypeBuilder& t) {
  t.Field("cam", &GlobalMapMove::cam)
      .Field("target", &GlobalMapMove::target)
      .Field("Animator", &GlobalMapMove::Animator);
}

void GlobalMapMove::Start() {
  // Starting with the target at the object's own place means there is nowhere to go before the
  // first click.
  target = transform().position();
}

void GlobalMapMove::Update() {
  engine::world::Camera* c = cam.get();
  if (!c || !engine::Input::GetMouseButtonUp(0)) return;
  const engine::Vector3 point = c->ScreenToWorldPoint(engine::Input::mousePosition());
  // Keeps the object's own z, so a click changes the target only within the map plane.
  target = {point.x, point.y, transform().position().z};
  const engine::Vector3 here = transform().position();
  if (engine::world::Animator* a = Animator.get())
    a->SetBool("Walk", here.x != target.x || here.y != target.y);
}

void GlobalMapMove::OnTriggerEnter2D(engine::world::Collider2D& other) {
  if (!other.CompareTag("NPC")) return;
  engine::GameObject* flow = engine::GameObject::Find("GM_Controller");
  auto* scenes = flow ? flow->GetComponent<ScenesManager>() : nullptr;
  if (!scenes) {
    engine::log::Error("No screen flow on GM_Controller; the battle with {} is not asked for.",
                       other.gameObject().name());
    return;
  }
  scenes->RegistartionToBattle("Bot");
}

// ---- LocalMapNPC ----

void LocalMapNPC::Reflect(engine::TypeBuilder& t) {
  t.Field("avatar_id", &LocalMapNPC::avatar_id)
      .Field("idleFrames", &LocalMapNPC::idleFrames)
      .Field("framesPerSecond", &LocalMapNPC::framesPerSecond);
}

// Cuts the strip into idleFrames pieces of equal width, side by side. A strip 400 wide with 4
// frames gives pieces of 100, and frame 2 covers 200 to 300 from the strip's left edge. With no
// strip or no frames, frames_ stays empty and Update leaves the renderer alone.
void LocalMapNPC::Start() {
  transform().SetLocalScale({0.1f, 0.1f, 1});
  const auto strip =
      engine::assets::Resources::LoadSprite("Skins/Idle" + std::to_string(avatar_id));
  if (!strip || idleFrames < 1) return;
  const float w = strip->rect.width() / static_cast<float>(idleFrames);
  for (int i = 0; i < idleFrames; ++i) {
    // Each frame is a copy of the strip's sprite, so changing its rectangle leaves the loaded
    // strip as it was. The "#" suffix gives each copy its own id.
    auto frame = std::make_shared<engine::gfx::Sprite>(*strip);
    frame->id = strip->id + "#" + std::to_string(i);
    frame->rect.x0 = strip->rect.x0 + w * static_cast<float>(i);
    frame->rect.x1 = frame->rect.x0 + w;
    frames_.push_back(std::move(frame));
  }
}

void LocalMapNPC::Update() {
  auto* renderer = gameObject().GetComponent<engine::world::SpriteRenderer>();
  if (!renderer || frames_.empty()) return;
  time_ += engine::Time::deltaTime();
  // The remainder loops the animation: 1.3 seconds at 10 frames per second is step 13, which with
  // 8 frames shows frame 5.
  const auto i = static_cast<std::size_t>(time_ * framesPerSecond) % frames_.size();
  renderer->sprite = frames_[i];
}

// ---- MoveCamera ----

void MoveCamera::Reflect(engine::TypeBuilder& t) {
  t.Field("player", &MoveCamera::player);
  t.Method("zoom", &MoveCamera::zoom);
}

// The distance set up in the scene becomes the fixed offset that LateUpdate keeps.
void MoveCamera::Start() {
  if (engine::GameObject* p = player.get())
    offset_ = transform().position() - p->transform().position();
}

// Following in LateUpdate, after the frame's Update calls, uses the position the player has
// already moved to.
void MoveCamera::LateUpdate() {
  if (engine::GameObject* p = player.get())
    transform().SetPosition(p->transform().position() + offset_);
}

// A smaller orthographic size shows less of the world, so a nonzero argument zooms in by one unit
// and zero zooms out.
void MoveCamera::zoom(int in) {
  if (auto* c = gameObject().GetComponent<engine::world::Camera>())
    c->orthographicSize += in != 0 ? -1.f : 1.f;
}

// ---- ClickController ----

void ClickController::Reflect(engine::TypeBuilder& t) {
  t.Field("effects", &ClickController::effects).Field("cam", &ClickController::cam);
}

bool ClickController::Mirrored(float halfScreenWidthPixels, float worldX) {
  return halfScreenWidthPixels - worldX >= 0;
}

// Takes the effects in turn and starts over after the last. An empty slot yields null but still
// uses up its turn.
engine::GameObject* ClickController::Spawn(engine::Vector3 world) {
  if (effects.empty()) return nullptr;
  if (next_ >= effects.size()) next_ = 0;
  engine::GameObject* effect = effects[next_++].get();
  if (!effect) return nullptr;
  engine::GameObject& copy = engine::Instantiate(*effect);
  copy.transform().SetPosition({world.x, world.y, 0});
  engine::world::Camera* c = cam.get();
  const float half = static_cast<float>(c ? c->pixelWidth() : 0) / 2;
  if (Mirrored(half, world.x)) {
    // Taking the absolute value first makes the x scale negative even if the effect was already
    // mirrored.
    const engine::Vector3 s = copy.transform().localScale();
    copy.transform().SetLocalScale({-1.f * std::abs(s.x), s.y, s.z});
  }
  return &copy;
}

void ClickController::Update() {
  engine::world::Camera* c = cam.get();
  if (!c || !engine::Input::GetMouseButtonDown(0)) return;
  Spawn(c->ScreenToWorldPoint(engine::Input::mousePosition()));
}

}  // namespace velmora
