/*
 * Animates a figure by cutting sprite strips into frames and showing the one that matches the
 * animator's current state and time. RefreshAnimation takes the renderer's present sprite as the
 * idle picture, whose id and width decide which strips are loaded and how they are cut. LateUpdate
 * asks Frames for the cached strip and falls back to the idle sprite when there is none.
 */
#include "client/battle/FigureFrames.h"

#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/world/Animator.h"
#include "engine/world/SpriteRenderer.h"

namespace velmora {

using engine::world::Animator;
using engine::world::SpriteRenderer;

void FigureFrames::Awake() {
  RefreshAnimation();
}

void FigureFrames::RefreshAnimation() {
  // Strips are cached by clip name alone, so they must be dropped when the sprite changes or the
  // old figure's frames would be shown.
  strips_.clear();
  auto* renderer = GetComponent<SpriteRenderer>();
  if (renderer == nullptr || !renderer->sprite) return;
  idle_ = renderer->sprite;
  resource_ = idle_->id;
}

const std::vector<FigureFrames::SpritePtr>& FigureFrames::Frames(const std::string& clip) {
  if (auto it = strips_.find(clip); it != strips_.end()) return it->second;
  // The empty entry is stored before the checks, so a clip without a strip is remembered and not
  // looked up again every frame.
  std::vector<SpritePtr>& frames = strips_[clip];
  if (!idle_ || !engine::assets::Resources::IsResourcePath(resource_ + "_" + clip)) return frames;
  const auto strip = engine::assets::Resources::LoadSprite(resource_ + "_" + clip);
  const float width = idle_->rect.width();
  if (!strip || width <= 0) return frames;
  // Adding 0.5 rounds to the nearest count: a strip 511 wide with frames of 128 gives 4, where
  // plain truncation would give 3.
  const int count = static_cast<int>(strip->rect.width() / width + 0.5f);
  for (int i = 0; i < count; ++i) {
    // Each frame starts as a copy of the idle sprite to keep its other settings; only the id,
    // texture and cut-out are replaced.
    auto frame = std::make_shared<engine::gfx::Sprite>(*idle_);
    frame->id = strip->id;
    frame->texture = strip->texture;
    frame->rect = {strip->rect.x0 + i * width, strip->rect.y0, strip->rect.x0 + (i + 1) * width,
                   strip->rect.y1};
    frames.push_back(std::move(frame));
  }
  return frames;
}

void FigureFrames::LateUpdate() {
  auto* renderer = GetComponent<SpriteRenderer>();
  auto* animator = GetComponent<Animator>();
  if (renderer == nullptr || !idle_) return;
  SpritePtr shown = idle_;
  if (animator != nullptr && !animator->currentState().empty()) {
    const auto& frames = Frames(animator->currentState());
    const float length = animator->currentClipLength();
    if (!frames.empty()) {
      float t = length > 0 ? animator->currentStateTime() / length : 0.f;
      // Past the end, "Idle" and "Ready" loop, so 2.25 becomes 0.25. Other states hold at 0.999,
      // which with 4 frames gives 3.996 and so index 3, the last one.
      t = t >= 1.f ? (animator->currentState() == "Idle" || animator->currentState() == "Ready"
                          ? t - std::floor(t)
                          : 0.999f)
                   : t;
      const auto i = static_cast<std::size_t>(t * static_cast<float>(frames.size()));
      shown = frames[std::min(i, frames.size() - 1)];
    }
  }
  if (renderer->sprite != shown) renderer->sprite = shown;
}

void CharacterSprite::Reflect(engine::TypeBuilder& t) {
  t.Method("RefreshAnimation", &CharacterSprite::RefreshAnimation);
}

void MonsterFigure::Reflect(engine::TypeBuilder& t) {
  t.Method("RefreshAnimation", &MonsterFigure::RefreshAnimation);
}

}  // namespace velmora
