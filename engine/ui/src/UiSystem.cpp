/*
 * Turns the registered canvases into a flat list of graphics in paint order, then draws or
 * hit-tests that list. Rebuild sorts the canvases and walks each one from parent to child,
 * carrying position, scale, clip and alpha down and appending to entries_. Draw reads the list
 * forwards and RaycastAll backwards, so what is painted last is hit first. Both rebuild the list
 * before using it. Layout has y pointing up, while entries hold rectangles with y pointing down.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/gfx/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"

namespace engine::ui {

UiSystem& UiSystem::Get() {
  static UiSystem system;
  return system;
}

void UiSystem::Register(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
// Must be called before the canvas is destroyed, since Rebuild dereferences every pointer still in
// the list. An unknown pointer is ignored.
void UiSystem::Unregister(Canvas* c) {
  std::erase(canvases_, c);
}

namespace {

// Sibling indices from the root down: the hierarchy order of two objects.
void HierarchyKey(const GameObject& o, std::vector<int>& key) {
  // The third child of the first root object gets {0, 2}. Keys compare element by element and a
  // prefix is smaller, so a parent sorts before its children.
  key.clear();
  for (const GameObject* p = &o; p; p = p->transform().parentObject())
    key.push_back(p->transform().GetSiblingIndex());
  std::reverse(key.begin(), key.end());
}

// What the layout pass looks for on an object, found in one pass over its components. Each
// component type's roles are worked out once: a failing dynamic_cast is slow, and the pass runs
// every frame.
enum Role : std::uint8_t {
  kGraphic = 1,
  kCanvas = 2,
  kFitter = 4,
  kLayout = 8,
  kGroup = 16,
  kMask = 32,
  kScroll = 64
};

std::uint8_t RoleOf(Component& c) {
  static std::unordered_map<const std::type_info*, std::uint8_t> roles;
  // Keyed by the object's dynamic type. A type without a role is stored as 0, so it is not tested
  // again either.
  auto [it, fresh] = roles.try_emplace(&typeid(c), std::uint8_t{0});
  if (fresh) {
    it->second = static_cast<std::uint8_t>((dynamic_cast<Graphic*>(&c) ? kGraphic : 0) |
                                           (dynamic_cast<Canvas*>(&c) ? kCanvas : 0) |
                                           (dynamic_cast<ContentSizeFitter*>(&c) ? kFitter : 0) |
                                           (dynamic_cast<LayoutGroup*>(&c) ? kLayout : 0) |
                                           (dynamic_cast<CanvasGroup*>(&c) ? kGroup : 0) |
                                           (dynamic_cast<RectMask2D*>(&c) ? kMask : 0) |
                                           (dynamic_cast<ScrollRect*>(&c) ? kScroll : 0));
  }
  return it->second;
}

// The first component of each kind, as GetComponent would find it.
struct UiParts {
  Canvas* canvas = nullptr;
  ContentSizeFitter* fitter = nullptr;
  LayoutGroup* layout = nullptr;
  CanvasGroup* group = nullptr;
  RectMask2D* mask = nullptr;
  ScrollRect* scroll = nullptr;

  // The static_casts rely on the role bit, which a successful dynamic_cast set for the same type.
  // Disabled components are taken too, so users of these pointers test enabled() themselves.
  explicit UiParts(const GameObject& o) {
    for (const auto& owned : o.components()) {
      Component& c = *owned;
      const std::uint8_t role = RoleOf(c);
      if (role & kCanvas && !canvas) canvas = static_cast<Canvas*>(&c);
      if (role & kFitter && !fitter) fitter = static_cast<ContentSizeFitter*>(&c);
      if (role & kLayout && !layout) layout = static_cast<LayoutGroup*>(&c);
      if (role & kGroup && !group) group = static_cast<CanvasGroup*>(&c);
      if (role & kMask && !mask) mask = static_cast<RectMask2D*>(&c);
      if (role & kScroll && !scroll) scroll = static_cast<ScrollRect*>(&c);
    }
  }
};

// No canvas on any object above: the canvas is drawn over the whole screen.
bool TopLevel(const Canvas& canvas) {
  const GameObject* parent = canvas.gameObject().transform().parentObject();
  return parent == nullptr || parent->GetComponentInParent<Canvas>(true) == nullptr;
}

// Flips y: on a screen 1080 high, y from 100 to 300 becomes top 780 and bottom 980.
gfx::RectF ToScreen(Vector2 min, Vector2 max) {
  const float h = static_cast<float>(Screen::height());
  return {min.x, h - max.y, max.x, h - min.y};
}

}  // namespace

Rect UiSystem::ScreenRect(const RectTransform& rt) {
  Vector3 c[4];
  rt.GetWorldCorners(c);
  const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
  const float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
  return {x0, y0, x1 - x0, y1 - y0};
}

void UiSystem::Rebuild() {
  entries_.clear();
  sorted_.clear();
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) sorted_.push_back(c);
  std::vector<int> ka, kb;
  // Canvases equal in both order and key stay in registration order, because the sort is stable.
  std::stable_sort(sorted_.begin(), sorted_.end(), [&](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    HierarchyKey(a->gameObject(), ka);
    HierarchyKey(b->gameObject(), kb);
    return ka < kb;
  });
  for (Canvas* c : sorted_) LayoutCanvas(*c);
}

void UiSystem::LayoutCanvas(Canvas& canvas) {
  GameObject& o = canvas.gameObject();
  const float s = canvas.scaleFactor();
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  Frame screen{{w / 2, h / 2}, {1, 1}, {w, h}, {0.5f, 0.5f}};
  // A canvas with no canvas above it covers the screen wherever it sits in the tree (under a
  // kept-alive holder object, say); a nested canvas that overrides the sorting keeps its place.
  const bool root = TopLevel(canvas);
  if (o.transform().isRect() && root) {
    // An overlay canvas always covers the screen.
    auto& rt = static_cast<RectTransform&>(o.transform());
    rt.SetAnchorMin({0.5f, 0.5f});
    rt.SetAnchorMax({0.5f, 0.5f});
    rt.SetPivot({0.5f, 0.5f});
    // With a 1920 by 1080 screen and s = 1.5 this is 1280 by 720 units, which the local scale
    // brings back to full size.
    rt.SetSizeDelta({w / s, h / s});
    rt.SetLocalScale({s, s, 1});
    rt.SetAnchoredPosition({w / 2, h / 2});
  }
  Frame parent = screen;
  if (!root) {
    // An overriding nested canvas keeps its place under its parent.
    const Rect r = ScreenRect(static_cast<RectTransform&>(*o.transform().parent()));
    parent = {
        {r.x + r.width / 2, r.y + r.height / 2}, {s, s}, {r.width / s, r.height / s}, {0.5f, 0.5f}};
  }
  // Walk starts at the canvas itself, so groups above it are gathered here. The canvas's own group
  // is left to Walk, or its alpha would count twice.
  float alpha = 1;
  bool blocks = true;
  for (const GameObject* p = o.transform().parentObject(); p; p = p->transform().parentObject())
    if (auto* g = p->GetComponent<CanvasGroup>(); g && g->enabled()) {
      alpha *= g->alpha;
      blocks = blocks && g->blocksRaycasts;
    }
  // Starts with no mask and the full screen as clip, so a nested canvas walked on its own is not
  // cut by masks above it.
  const gfx::RectI whole{0, 0, Screen::width(), Screen::height()};
  Walk(o, parent, {whole, {}, whole}, alpha, blocks, canvas.sortingOrder, s, true, false, root);
}

// Adds an object's graphics before visiting its children, so children are painted over it. clip,
// alpha and blocks are copies, so changes made here reach the subtree but not siblings.
void UiSystem::Walk(GameObject& o, const Frame& parent, Clipping clip, float alpha, bool blocks,
                    int sortingOrder, float canvasScale, bool isRoot, bool viewport,
                    bool coversScreen) {
  if (!o.activeInHierarchy()) return;
  const UiParts parts(o);
  // The canvas this walk started from is exempt, or an overriding nested canvas would return at
  // once.
  if (!isRoot)
    if (Canvas* nested = parts.canvas; nested && nested->enabled() && nested->overrideSorting)
      return;  // drawn in its own order

  Frame f;
  Transform& t = o.transform();
  const Vector3 ls = t.localScale();
  f.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
  Vector2 localPos;
  if (t.isRect()) {
    auto& rt = static_cast<RectTransform&>(t);
    LayoutContext lctx{fonts_, canvasScale};
    const Vector2 aMin = rt.anchorMin(), aMax = rt.anchorMax();
    auto sizeNow = [&] {
      return Vector2{parent.size.x * (aMax.x - aMin.x) + rt.sizeDelta().x,
                     parent.size.y * (aMax.y - aMin.y) + rt.sizeDelta().y};
    };
    if (ContentSizeFitter* fitter = parts.fitter; fitter && fitter->enabled()) {
      const Vector2 want = PreferredSizeOf(rt, sizeNow(), lctx);
      Vector2 sd = rt.sizeDelta();
      // sizeDelta is what comes on top of the anchored span: wanting 250 with anchors 0.25 to 0.75
      // of 400 stores 50, and sizeNow() then returns 250.
      if (fitter->horizontalFit == ContentSizeFitter::FitMode::PreferredSize)
        sd.x = want.x - parent.size.x * (aMax.x - aMin.x);
      if (fitter->verticalFit == ContentSizeFitter::FitMode::PreferredSize)
        sd.y = want.y - parent.size.y * (aMax.y - aMin.y);
      rt.SetSizeDelta(sd);
    }
    f.size = sizeNow();
    f.pivotFraction = rt.pivot();
    const Vector2 parentMin{-parent.pivotFraction.x * parent.size.x,
                            -parent.pivotFraction.y * parent.size.y};
    const Vector2 ref = Vector2::Lerp(aMin, aMax, rt.pivot());
    localPos = {parentMin.x + parent.size.x * ref.x + rt.anchoredPosition().x,
                parentMin.y + parent.size.y * ref.y + rt.anchoredPosition().y};
  } else {
    const Vector3 p = t.localPosition();
    localPos = {p.x, p.y};
    f.size = {};
    f.pivotFraction = {0.5f, 0.5f};
  }
  // The parent's scale applies to the offset; the object's own scale acts on its size and its
  // children.
  f.pivot = {parent.pivot.x + localPos.x * parent.scale.x,
             parent.pivot.y + localPos.y * parent.scale.y};
  if (isRoot && coversScreen) {
    // A root canvas covers the screen, with or without a RectTransform of its own.
    f.pivot = parent.pivot;
    f.scale = {canvasScale, canvasScale};
    f.size = {parent.size.x / canvasScale, parent.size.y / canvasScale};
    f.pivotFraction = {0.5f, 0.5f};
  }
  // Needs the final f.size and has to come before the child loop, so that whatever it sets on the
  // children is read in this same pass.
  if (t.isRect())
    if (LayoutGroup* group = parts.layout; group && group->enabled()) {
      LayoutContext lctx{fonts_, canvasScale};
      group->Arrange(f.size, lctx);
    }

  // A pivot at 500 with fraction 0.5, size 200 and scale 2 spans 300 to 700. With scale -2, a and
  // b swap, hence the min and max below.
  const Vector2 a{f.pivot.x - f.pivotFraction.x * f.size.x * f.scale.x,
                  f.pivot.y - f.pivotFraction.y * f.size.y * f.scale.y};
  const Vector2 b{a.x + f.size.x * f.scale.x, a.y + f.size.y * f.scale.y};
  const gfx::RectF rect =
      ToScreen({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});

  if (CanvasGroup* g = parts.group; g && g->enabled()) {
    alpha *= g->alpha;
    blocks = blocks && g->blocksRaycasts;
  }
  // Runs before the object's own mask is applied, so a mask does not clip graphics on its own
  // object. Mirroring is passed on as flip flags because rect has its corners already sorted.
  for (const auto& c : o.components()) {
    if (!(RoleOf(*c) & kGraphic)) continue;
    if (auto* graphic = static_cast<Graphic*>(c.get()); graphic->enabled())
      entries_.push_back({graphic, rect, clip.clip, clip.mask, clip.outside, alpha, canvasScale,
                          blocks && graphic->raycastTarget, f.scale.x < 0, f.scale.y < 0,
                          sortingOrder});
  }

  // Masks and scroll-view viewports clip what lies below them.
  const bool clips = (parts.mask && parts.mask->enabled()) || viewport;
  // The old clip is saved before it is narrowed. With a clip from 0 to 100 and a mask from 50 to
  // 150, clip becomes 50 to 100 and outside stays 0 to 100.
  if (clips) {
    clip.outside = clip.clip;
    clip.mask = gfx::PixelCover(rect);
    clip.clip = gfx::Intersect(clip.clip, clip.mask);
  }

  const ScrollRect* scroll = parts.scroll && parts.scroll->enabled() ? parts.scroll : nullptr;
  for (GameObject* child : t.children()) {
    const bool isViewport = scroll && scroll->viewport && &scroll->viewport->gameObject() == child;
    Walk(*child, f, clip, alpha, blocks, sortingOrder, canvasScale, false, isViewport);
  }
}

// Returns how many rectangles of out to use. A graphic drawing outside its mask gets the
// surrounding clip minus the mask area; without a mask it falls back to the plain clip.
int UiSystem::DrawAreas(const Entry& e, gfx::RectI out[4]) {
  if (e.graphic->drawsOutsideMask() && !e.maskArea.empty())
    return gfx::Subtract(e.outsideClip, e.maskArea, out);
  out[0] = e.clip;
  return e.clip.empty() ? 0 : 1;
}

void UiSystem::Draw(gfx::Painter& painter) {
  Rebuild();
  gfx::RectI areas[4];
  for (const Entry& e : entries_) {
    // Invisible entries are skipped for painting only; RaycastAll does not look at alpha.
    if (e.alpha <= 0) continue;
    const int n = DrawAreas(e, areas);
    DrawContext ctx{painter, fonts_, e.scale, e.alpha};
    // Each area is drawn in full inside its own clip; the areas do not overlap, so nothing is
    // blended twice.
    for (int i = 0; i < n; ++i) {
      painter.SetClip(areas[i]);
      e.graphic->Draw(ctx, e.rect, e.flipX, e.flipY);
    }
  }
  painter.ResetClip();
}

void UiSystem::RaycastAll(Vector2 p, std::vector<RaycastResult>& out) {
  out.clear();
  Rebuild();
  const float x = p.x, y = static_cast<float>(Screen::height()) - p.y;
  for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i) {
    const Entry& e = entries_[i];
    if (!e.hittable || !e.rect.Contains(x, y)) continue;
    gfx::RectI areas[4];
    const int n = DrawAreas(e, areas);
    bool inside = false;
    // Uses the same areas as Draw, so a graphic is hit only where it may paint. Right and bottom
    // edges are excluded: an area from 0 to 100 contains 99.5 but not 100.
    for (int a = 0; a < n && !inside; ++a)
      inside = x >= areas[a].x0 && x < areas[a].x1 && y >= areas[a].y0 && y < areas[a].y1;
    if (!inside) continue;
    out.push_back({&e.graphic->gameObject(), p, e.sortingOrder, i});
  }
}

GameObject* UiSystem::Raycast(Vector2 p) {
  // The buffer is kept between calls to reuse its storage; RaycastAll empties it first and puts
  // the topmost hit in front.
  static thread_local std::vector<RaycastResult> hits;
  RaycastAll(p, hits);
  return hits.empty() ? nullptr : hits.front().gameObject.get();
}

}  // namespace engine::ui
