#include "client/world/WalkCycle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/gfx/Sprite.h"
#include "engine/world/Animator.h"
#include "engine/world/SpriteRenderer.h"

namespace velmora {
namespace {

const char* const kDirections[4] = {"down", "up", "left", "right"};
const char* const kParameters[4] = {"DOWN", "UP", "LEFT", "RIGHT"};

}  // namespace

void WalkCycle::Reflect(engine::TypeBuilder& t) {
  t.Field("sheet", &WalkCycle::sheet)
      .Field("framesPerDirection", &WalkCycle::framesPerDirection)
      .Field("framesPerSecond", &WalkCycle::framesPerSecond);
}

void WalkCycle::Awake() {
  for (int d = 0; d < 4; ++d) {
    frames_[d].clear();
    for (int f = 0; f < framesPerDirection; ++f)
      if (auto s =
              engine::gfx::Sprite::Load(sheet + "_" + kDirections[d] + "_" + std::to_string(f)))
        frames_[d].push_back(s);
  }
}

void WalkCycle::Update() {
  auto* animator = gameObject().GetComponent<engine::world::Animator>();
  auto* sprite = gameObject().GetComponent<engine::world::SpriteRenderer>();
  if (!animator || !sprite) return;
  int walking = -1;
  for (int d = 0; d < 4; ++d)
    if (animator->GetBool(kParameters[d])) walking = d;
  if (walking >= 0) {
    if (walking != direction_) time_ = 0;
    direction_ = walking;
    time_ += engine::Time::deltaTime();
  } else {
    time_ = 0;
  }
  const auto& frames = frames_[static_cast<std::size_t>(direction_)];
  if (frames.empty()) return;
  const auto frame = static_cast<std::size_t>(time_ * framesPerSecond) % frames.size();
  if (sprite->sprite != frames[frame]) sprite->sprite = frames[frame];
}

}  // namespace velmora
