/*
 * Builds a row of pages from a template and slides their parent so that one page rests in the
 * middle. Start fills pages_ and pansPos_ through AddPage, and the two lists share one index.
 * FixedUpdate picks the page to hold, scales the pages by their distance from the middle and eases
 * the content over. Keys, focus and buttons go through PageTo, which sets pageTarget_; while that
 * is 0 or more it overrides the nearest-page choice, and a drag or arrival resets it to -1.
 */
#include "client/character/SnapScroollBase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"

namespace velmora {
namespace {

// Callers pass speed times step as t, so each call covers a share of the remaining distance: t =
// 0.2 gives 0.04 * 2.6 = 0.104, about a tenth. The clamp stops a large t from overshooting.
float SmoothStep(float from, float to, float t) {
  t = std::clamp(t, 0.f, 1.f);
  t = t * t * (3 - 2 * t);
  return from + (to - from) * t;
}

engine::RectTransform* Rect(engine::GameObject& o) {
  return dynamic_cast<engine::RectTransform*>(&o.transform());
}

}  // namespace

void SnapScroollBase::Reflect(engine::TypeBuilder& t) {
  t.Field("page", &SnapScroollBase::page)
      .Field("scrollRect", &SnapScroollBase::scrollRect)
      .Field("panOffset", &SnapScroollBase::panOffset)
      .Field("snapSpeed", &SnapScroollBase::snapSpeed)
      .Field("scaleOffset", &SnapScroollBase::scaleOffset)
      .Field("scaleSpeed", &SnapScroollBase::scaleSpeed)
      .Field("panCount", &SnapScroollBase::panCount)
      .Field("selectedPanID", &SnapScroollBase::selectedPanID)
      .Field("isScrolling", &SnapScroollBase::isScrolling)
      .Field("IsLoaded", &SnapScroollBase::IsLoaded);
  t.Method("Scrolling", &SnapScroollBase::Scrolling)
      .Method("Next", &SnapScroollBase::Next)
      .Method("Previous", &SnapScroollBase::Previous);
}

void SnapScroollBase::Start() {
  for (int i = 0; i < panCount; ++i) AddPage("Page_" + std::to_string(i));
  Loaded();
}

// Pages run to the right while pansPos_ keeps the negated x, the content position that centres the
// page. With width 300 and panOffset 50, pages sit at 0, 350 and 700, and pansPos_ holds 0, -350
// and -700. Returns null and stores nothing without a template.
engine::GameObject* SnapScroollBase::AddPage(const std::string& name) {
  engine::GameObject* templ = page.get();
  if (!templ) return nullptr;
  engine::GameObject& p = engine::Instantiate(*templ, &transform());
  p.SetName(name);
  p.SetActive(true);
  float x = 0;
  if (auto* r = Rect(p)) {
    const auto* t = Rect(*templ);
    const float width = t ? t->sizeDelta().x : 300;
    if (!pansPos_.empty()) x = -pansPos_.back() + width + static_cast<float>(panOffset);
    r->SetAnchoredPosition({x, t ? t->anchoredPosition().y : 0});
  }
  pages_.emplace_back(&p);
  pansPos_.push_back(-x);
  return &p;
}

void SnapScroollBase::FixedUpdate() {
  auto* content = Rect(gameObject());
  if (!IsLoaded || pages_.empty() || !content) return;
  engine::ui::ScrollRect* scroll = scrollRect.get();
  const float cx = content->anchoredPosition().x;
  if (scroll && !isScrolling && !scroll->isDragging() &&
      (cx >= pansPos_.front() || cx <= pansPos_.back()))
    scroll->inertia = false;
  float nearest = std::numeric_limits<float>::max();
  const float step = engine::Time::fixedDeltaTime();
  for (std::size_t j = 0; j < pages_.size(); ++j) {
    const float d = std::abs(cx - pansPos_[j]);
    // A pending target freezes the selection, or the nearest page would pull the content back at
    // the start of the move.
    if (d < nearest && pageTarget_ < 0) {
      nearest = d;
      selectedPanID = static_cast<int>(j);
    }
    engine::GameObject* p = pages_[j].get();
    if (!p) continue;
    // The 0.001 floor avoids dividing by zero on a centred page. LargestScale() must be at least
    // 0.5, as std::clamp needs ordered bounds; the smallest target scale is 0.5 + 0.3 = 0.8.
    const float target =
        std::clamp(scaleOffset * static_cast<float>(panOffset) / std::max(d, 0.001f), 0.5f,
                   LargestScale()) +
        0.3f;
    engine::Transform& t = p->transform();
    const engine::Vector3 s = t.localScale();
    const float k = scaleSpeed * step;
    t.SetLocalScale({SmoothStep(s.x, target, k), SmoothStep(s.y, target, k), s.z});
  }
  const float speed = scroll ? std::abs(scroll->velocity.x) : 0;
  const bool dragging = isScrolling || (scroll && scroll->isDragging());
  if (dragging) pageTarget_ = -1;  // the player's hand takes over
  if (pageTarget_ >= 0 && std::abs(cx - pansPos_[static_cast<std::size_t>(pageTarget_)]) < 1)
    pageTarget_ = -1;  // arrived: the nearest page holds it from here
  if (scroll && speed < 400 && !dragging) scroll->inertia = false;
  // Above 400 the content still glides freely, and under a drag the player moves it; easing would
  // fight both.
  if (speed > 400 || dragging) return;
  content->SetAnchoredPosition(
      {SmoothStep(cx, pansPos_[static_cast<std::size_t>(selectedPanID)], snapSpeed * step),
       content->anchoredPosition().y});
}

void SnapScroollBase::Update() {
  if (!IsLoaded || pages_.empty()) return;
  for (const engine::KeyPress& key : engine::Input::keyPresses()) {
    if (key.key == engine::KeyCode::Right) Next();
    if (key.key == engine::KeyCode::Left) Previous();
  }
  // A button reached with Tab brings its page to the middle (once, when the focus moves there).
  const engine::GameObject* focused =
      engine::ui::EventSystem::current().currentSelectedGameObject();
  // Acting only on a change of focus leaves the player free to scroll away from a focused button.
  if (focused == lastFocus_) return;
  lastFocus_ = focused;  // compared, never followed: it may be gone by the next frame
  if (!focused) return;
  for (std::size_t j = 0; j < pages_.size(); ++j)
    if (const engine::GameObject* p = pages_[j].get();
        p && focused->transform().IsChildOf(p->transform()))
      PageTo(static_cast<int>(j));
}

void SnapScroollBase::PageTo(int target) {
  if (pages_.empty()) return;
  // Clamping makes Next on the last page and Previous on the first stay put, and keeps
  // selectedPanID a valid index for FixedUpdate.
  pageTarget_ = std::clamp(target, 0, static_cast<int>(pages_.size()) - 1);
  selectedPanID = pageTarget_;
  // Leftover speed above 400 would otherwise make FixedUpdate return before easing towards the
  // target.
  if (engine::ui::ScrollRect* s = scrollRect.get()) s->velocity = {0, 0};
}

void SnapScroollBase::Next() {
  PageTo((pageTarget_ >= 0 ? pageTarget_ : selectedPanID) + 1);
}

void SnapScroollBase::Previous() {
  PageTo((pageTarget_ >= 0 ? pageTarget_ : selectedPanID) - 1);
}

// A starting drag needs the inertia that FixedUpdate switches off while the content settles.
void SnapScroollBase::Scrolling(bool scroll) {
  isScrolling = scroll;
  if (scroll)
    if (engine::ui::ScrollRect* s = scrollRect.get()) s->inertia = true;
}

}  // namespace velmora
