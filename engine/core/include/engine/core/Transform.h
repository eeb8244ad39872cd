#pragma once
// Transform: position, rotation and scale of a GameObject relative to its parent, and the place of
// the object in the tree (parent, ordered children, sibling index). The world is 2D: rotation is
// kept as Euler angles in degrees and only the z angle turns positions; z positions add up along
// the chain. Every object has exactly one Transform (or RectTransform), its first component.
// Main thread only.
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector.h"

namespace engine {

class Transform : public Component {
 public:
  Transform() = default;

  Transform* parent() const;
  GameObject* parentObject() const { return parent_; }
  Transform& root();
  // Moves this object under `parent` (null: to the scene root), as the last child. With
  // worldPositionStays the world position, rotation and scale are kept; otherwise the local
  // values are kept. Re-parenting under one's own descendant is refused (logged, no change).
  void SetParent(Transform* parent, bool worldPositionStays = true);

  int childCount() const { return static_cast<int>(children_.size()); }
  // Null for an index out of range.
  Transform* GetChild(int index) const;
  const std::vector<GameObject*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);  // clamped to the valid range
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // A descendant by a path of child names ("Panel/Ok"), active or not; null when missing.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;

  Vector3 localPosition() const;
  void SetLocalPosition(Vector3 p);
  Vector3 position() const;
  void SetPosition(Vector3 p);
  Vector3 localEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vector3 e) { localEuler_ = e; }
  Vector3 eulerAngles() const;
  void SetEulerAngles(Vector3 e);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }
  Vector3 lossyScale() const;

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

  bool isRect() const { return isRect_; }

 protected:
  explicit Transform(bool rect) : isRect_(rect) {}

 private:
  friend class GameObject;
  friend class World;
  friend class RectTransform;
  friend class Cloner;
  friend class SceneLoader;

  // Unlinks from the parent (or from the world's root list) and links under `parent` as the last
  // child (or as a root of the object's world, in the scene its old root belonged to).
  void DetachFromParent();
  void AttachTo(GameObject* parent, bool keptRoot = false);

  bool isRect_ = false;
  Vector3 localPosition_{};
  Vector3 localEuler_{};
  Vector3 localScale_{1, 1, 1};
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;  // owned: destroyed with this object
};

}  // namespace engine
