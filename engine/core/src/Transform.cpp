/*
 * Implements the transform hierarchy: links between parents and children, sibling order, and
 * conversion between local and world space. Only local values are stored; world values are
 * computed by walking up the parents on each call. Positions use a 2D matrix with rotation about
 * z, while angles and scales are combined component by component. Objects without a parent are
 * listed by their World, if they have one, and rect transforms derive their local position from
 * their anchors.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "World.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty; z adds up.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;

  Vector3 Apply(Vector3 p) const {
    return {static_cast<float>(a * p.x + c * p.y + tx), static_cast<float>(b * p.x + d * p.y + ty),
            static_cast<float>(p.z + tz)};
  }
  // The local map is applied first. With a parent of scale 2 at x = 10 and a child at x = 3, tx
  // becomes 2 * 3 + 10 = 16.
  Affine Then(const Affine& local) const {  // this * local
    return {a * local.a + c * local.b,
            b * local.a + d * local.b,
            a * local.c + c * local.d,
            b * local.c + d * local.d,
            a * local.tx + c * local.ty + tx,
            b * local.tx + d * local.ty + ty,
            tz + local.tz};
  }
  // Undoes Apply: in the example above, x = 16 gives back (16 - 10) / 2 = 3. When the map flattens
  // the plane, as with a zero scale, it returns false and leaves out untouched.
  bool Invert(Vector3 p, Vector3& out) const {
    const double det = a * d - b * c;
    if (std::abs(det) < 1e-12) return false;
    const double x = p.x - tx, y = p.y - ty;
    out = {static_cast<float>((d * x - c * y) / det), static_cast<float>((-b * x + a * y) / det),
           static_cast<float>(p.z - tz)};
    return true;
  }
};

// Scales first, then rotates, then moves. With 90 degrees and scale (2, 1), the x axis maps to (0,
// 2). Rotation about x and y has no effect on positions.
Affine LocalMatrix(const Transform& t) {
  const double angle = t.localEulerAngles().z * std::numbers::pi / 180.0;
  const double cs = std::cos(angle), sn = std::sin(angle);
  const Vector3 s = t.localScale();
  const Vector3 p = t.localPosition();
  return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, p.x, p.y, p.z};
}

// Recurses to the root, so the cost grows with depth; a null transform gives the identity.
Affine WorldMatrix(const Transform* t) {
  if (!t) return {};
  return WorldMatrix(t->parent()).Then(LocalMatrix(*t));
}

}  // namespace

Transform* Transform::parent() const {
  return parent_ ? &parent_->transform() : nullptr;
}

Transform& Transform::root() {
  Transform* t = this;
  while (Transform* p = t->parent()) t = p;
  return *t;
}

// First half of a move and always paired with AttachTo; in between, the object is in neither a
// child list nor the root list.
void Transform::DetachFromParent() {
  GameObject& self = gameObject();
  if (parent_) {
    std::erase(parent_->transform_->children_, &self);
    parent_ = nullptr;
  } else if (self.world_) {
    self.world_->RemoveRoot(self);
  }
}

// Expects the object to be detached already: it doesn't remove an old link, and with a null parent
// it doesn't clear parent_. An object without a world or a parent stays unlisted.
void Transform::AttachTo(GameObject* parent, bool keptRoot) {
  GameObject& self = gameObject();
  if (parent) {
    parent->transform_->children_.push_back(&self);
    parent_ = parent;
    // The flag is meaningful on roots only; SetParent reads it from the root of a tree.
    self.keepOnLoad_ = false;
  } else if (self.world_) {
    self.keepOnLoad_ = keptRoot;
    self.world_->AddRoot(self);
  }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  GameObject& self = gameObject();
  GameObject* target = parent ? &parent->gameObject() : nullptr;
  if (target == parent_) return;
  // IsChildOf also accepts the transform itself, so this rules out any cycle, which would make the
  // walks to the root endless.
  if (target && (target == &self || parent->IsChildOf(*this))) {
    log::Error("SetParent: '{}' cannot be moved under its own descendant '{}'", self.path(),
               target->path());
    return;
  }
  if (target && target->world_ != self.world_) {
    log::Error("SetParent: '{}' and '{}' are not in the same tree (one is a prefab template)",
               self.name(), target->name());
    return;
  }
  // The world values and the old root's flag must be read before detaching, because they depend on
  // the old parents.
  const Vector3 worldPosition = position();
  const Vector3 worldEuler = eulerAngles();
  const Vector3 worldScale = lossyScale();
  const bool kept = root().gameObject().keepOnLoad_;
  DetachFromParent();
  AttachTo(target, kept);
  if (worldPositionStays) {
    SetPosition(worldPosition);
    SetEulerAngles(worldEuler);
    const Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
    auto divide = [](float v, float by) {
      // A parent scale of 0 can't be divided out, so the world scale is kept as the local one.
      // Otherwise a world scale of 6 under a parent of 2 gives 3.
      return by == 0 ? v : v / by;
    };
    localScale_ = {divide(worldScale.x, ps.x), divide(worldScale.y, ps.y),
                   divide(worldScale.z, ps.z)};
  }
  if (self.world_) self.world_->RefreshActive(self);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return &children_[static_cast<std::size_t>(index)]->transform();
}

int Transform::GetSiblingIndex() const {
  const GameObject& self = gameObject();
  const std::vector<GameObject*>* list = nullptr;
  if (parent_) {
    list = &parent_->transform_->children_;
  } else if (self.world_) {
    list = &self.world_->RootListOf(self);
  }
  // An object in no list, such as a detached root, reports 0.
  if (!list) return 0;
  auto it = std::find(list->begin(), list->end(), &self);
  return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
  GameObject& self = gameObject();
  std::vector<GameObject*>* list = nullptr;
  if (parent_) {
    list = &parent_->transform_->children_;
  } else if (self.world_) {
    list = &self.world_->RootListOf(self);
  }
  if (!list || list->empty()) return;
  // Removing first means the index counts the remaining siblings. Moving A in [A, B, C] to 1 gives
  // [B, A, C]; moving it to 5 is clamped to 2 and gives [B, C, A].
  std::erase(*list, &self);
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list->size())));
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), &self);
}

void Transform::SetAsLastSibling() {
  // Relies on the clamp in SetSiblingIndex.
  SetSiblingIndex(std::numeric_limits<int>::max());
}

// Walks down one name at a time, relative to this transform: "Panel/Button" is a child of a child.
// An empty path returns this transform itself.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Skips empty parts, so leading, doubled and trailing slashes make no difference.
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (GameObject* child : t->children_) {
      if (child->name() == name) {
        next = &child->transform();
        // The first sibling of that name wins; the search doesn't come back to try a second one if
        // the rest of the path fails.
        break;
      }
    }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

// Counts the transform as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == &ancestor) return true;
  return false;
}

Vector3 Transform::localPosition() const {
  if (!isRect_) return localPosition_;
  const auto& rect = static_cast<const RectTransform&>(*this);
  // For a rect, x and y come from the anchors: a reference of (100, 50) plus an anchored position
  // of (10, 0) gives (110, 50). Only z is read from localPosition_, so other code should use this
  // getter, not the member.
  const Vector2 p = rect.AnchorReference() + rect.anchoredPosition();
  return {p.x, p.y, localPosition_.z};
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  if (isRect_) {
    auto& rect = static_cast<RectTransform&>(*this);
    // The inverse of localPosition(): the anchor reference is taken off again.
    rect.SetAnchoredPosition(Vector2{p.x, p.y} - rect.AnchorReference());
  }
}

Vector3 Transform::position() const {
  const Transform* p = parent();
  // The parent's matrix is applied to the local position, so this object's own rotation and scale
  // play no part.
  return p ? WorldMatrix(p).Apply(localPosition()) : localPosition();
}

void Transform::SetPosition(Vector3 world) {
  const Transform* p = parent();
  Vector3 local = world;
  // A parent that can't be inverted has no matching local point, so x and y fall back to its
  // origin.
  if (p && !WorldMatrix(p).Invert(world, local)) local = {0, 0, world.z};
  SetLocalPosition(local);
}

Vector3 Transform::eulerAngles() const {
  const Transform* p = parent();
  // Angles are added per axis without wrapping: 30 on the parent and 15 here give 45.
  // SetEulerAngles subtracts in the same way.
  return p ? p->eulerAngles() + localEuler_ : localEuler_;
}

void Transform::SetEulerAngles(Vector3 e) {
  const Transform* p = parent();
  localEuler_ = p ? e - p->eulerAngles() : e;
}

Vector3 Transform::lossyScale() const {
  const Transform* p = parent();
  // A product per axis that ignores rotation, so it is only an approximation under rotated parents
  // with uneven scale.
  return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return WorldMatrix(this).Apply(local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 local{};
  // If the matrix can't be inverted, local keeps its zero value and that is returned.
  WorldMatrix(this).Invert(world, local);
  return local;
}

}  // namespace engine
