/*
 * Animates the walking figure on the map from sets of frames for four directions. The Animator's
 * flags tell which way the figure walks, and Update picks the frame from the time spent walking
 * that way. When followSkin is set, the frames are replaced as the hero's avatarId changes. A set
 * is used only if all four directions have frames.
 */
#include "client/world/WalkCycle.h"

#include <functional>

#include "client/core/MainController.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/gfx/Sprite.h"
#include "engine/log/Log.h"
#include "engine/world/Animator.h"
#include "engine/world/SpriteRenderer.h"

namespace velmora {
namespace {

// The two arrays and the frame sets share one index, so their order must stay the same: 0 is down,
// 1 up, 2 left, 3 right.
const char* const kDirections[4] = {"down", "up", "left", "right"};
const char* const kParameters[4] = {"DOWN", "UP", "LEFT", "RIGHT"};

using Frames = std::array<std::vector<engine::SpriteRef>, 4>;
using Loader = std::function<engine::SpriteRef(const std::string&)>;

// Every direction's frames "<prefix>_<direction>_<n>"; empty when a direction has none.
Frames LoadFrames(const std::string& prefix, int perDirection, const Loader& load) {
  Frames frames;
  for (int d = 0; d < 4; ++d) {
    // A missing picture is skipped and the rest close up, so a direction may have fewer than
    // perDirection frames.
    for (int f = 0; f < perDirection; ++f)
      if (auto s = load(prefix + "_" + kDirections[d] + "_" + std::to_string(f)))
        frames[d].push_back(s);
    if (frames[d].empty()) return {};
  }
  return frames;
}

}  // namespace

void WalkCycle::Reflect(engine::TypeBuilder& t) {
  t.Field("sheet", &WalkCycle::sheet)
      .Field("framesPerDirection", &WalkCycle::framesPerDirection)
      .Field("framesPerSecond", &WalkCycle::framesPerSecond)
      .Field("followSkin", &WalkCycle::followSkin)
      .Field("skinSheet", &WalkCycle::skinSheet);
}

void WalkCycle::Awake() {
  frames_ = LoadFrames(sheet, framesPerDirection,
                       [](const std::string& id) { return engine::gfx::Sprite::Load(id); });
}

void WalkCycle::FollowSkin() {
  const auto& hero = MainController::character;
  if (!followSkin || !hero || hero->avatarId == skin_) return;
  // Remembered before loading, so a look without frames is tried and logged once, not in every
  // frame.
  skin_ = hero->avatarId;
  Frames look =
      LoadFrames(skinSheet + std::to_string(skin_), framesPerDirection,
                 [](const std::string& id) { return engine::assets::Resources::LoadSprite(id); });
  // LoadFrames returns either a full set or an empty one, so checking the first direction is
  // enough.
  if (look[0].empty()) {
    engine::log::Error("The hero's look {} has no walk frames; the map keeps the last figure",
                       skin_);
    return;
  }
  frames_ = std::move(look);
}

void WalkCycle::Update() {
  FollowSkin();
  auto* animator = gameObject().GetComponent<engine::world::Animator>();
  auto* sprite = gameObject().GetComponent<engine::world::SpriteRenderer>();
  if (!animator || !sprite) return;
  // If several flags are set, the last in the order down, up, left, right wins.
  int walking = -1;
  for (int d = 0; d < 4; ++d)
    if (animator->GetBool(kParameters[d])) walking = d;
  if (walking >= 0) {
    // A change of direction starts its cycle at the first frame.
    if (walking != direction_) time_ = 0;
    direction_ = walking;
    time_ += engine::Time::deltaTime();
  } else {
    // A standing figure shows the first frame of the direction it last walked in, since direction_
    // is kept.
    time_ = 0;
  }
  const auto& frames = frames_[static_cast<std::size_t>(direction_)];
  if (frames.empty()) return;
  // At 8 frames per second, 0.7 seconds is step 5, and with 4 frames that shows frame 1.
  const auto frame = static_cast<std::size_t>(time_ * framesPerSecond) % frames.size();
  if (sprite->sprite != frames[frame]) sprite->sprite = frames[frame];
}

}  // namespace velmora
