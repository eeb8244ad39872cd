/*
 * Clones an object tree in two passes: the first builds the objects and components and notes which
 * copy belongs to which original, the second copies the registered fields and redirects references
 * within the tree. Place then names the copy, hands it to the world, attaches and positions it,
 * and calls RefreshActive last, when it is complete. Prefabs are cloned the same way, from an
 * original that LoadPrefab finds or loads.
 */
#include "engine/core/Instantiate.h"

#include <unordered_map>
#include <utility>

#include "SceneLoader.h"
#include "World.h"
#include "engine/core/RectTransform.h"

namespace engine {

class Cloner final : public CloneContext {
 public:
  // A detached copy of `original`'s tree with every registered field copied.
  GameObject* Copy(const GameObject& original) {
    // The unique_ptr deletes the new tree if a field copy throws; otherwise release hands
    // ownership to the caller.
    std::unique_ptr<GameObject> root(CopyTree(original, nullptr));
    // Fields wait until the whole tree exists, since one may refer to an object that CopyTree
    // reaches later.
    for (auto& [src, dst] : components_)
      for (const FieldInfo& f : src->typeInfo().fields()) f.copy(*dst, *src, *this);
    return root.release();
  }

  // An object outside the cloned tree comes back unchanged, so original and copy share it; null
  // also stays null.
  Object* Remap(Object* original) const override {
    auto it = map_.find(original);
    return it == map_.end() ? original : it->second;
  }

 private:
  GameObject* CopyTree(const GameObject& src, GameObject* parent) {
    auto* dst = new GameObject(src.name_, src.transform_->isRect_);
    if (parent) dst->transform_->AttachTo(parent);
    dst->tag_ = src.tag_;
    dst->activeSelf_ = src.activeSelf_;
    CopyTransform(*src.transform_, *dst->transform_);
    map_[const_cast<GameObject*>(&src)] = dst;
    map_[src.transform_] = dst->transform_;
    // Starts at 1 because slot 0 is the Transform, which the constructor has made and
    // CopyTransform has filled.
    for (std::size_t i = 1; i < src.components_.size(); ++i) {
      const Component& c = *src.components_[i];
      std::unique_ptr<Component> copy = c.typeInfo().Create();
      if (!copy) continue;
      copy->enabled_ = c.enabled_;
      // The new object has no world yet, so this only binds the component; nothing awakes before
      // its fields are copied.
      Component& added = dst->AttachComponent(std::move(copy), c.typeInfo());
      map_[const_cast<Component*>(&c)] = &added;
      components_.emplace_back(&c, &added);
    }
    for (GameObject* child : src.transform_->children_) CopyTree(*child, dst);
    return dst;
  }

  static void CopyTransform(const Transform& src, Transform& dst) {
    dst.localPosition_ = src.localPosition_;
    dst.localEuler_ = src.localEuler_;
    dst.localScale_ = src.localScale_;
    if (src.isRect_) {
      // The casts hold because CopyTree builds the new object with the same isRect_ as the source.
      const auto& s = static_cast<const RectTransform&>(src);
      auto& d = static_cast<RectTransform&>(dst);
      d.SetAnchorMin(s.anchorMin());
      d.SetAnchorMax(s.anchorMax());
      d.SetPivot(s.pivot());
      d.SetSizeDelta(s.sizeDelta());
      d.SetAnchoredPosition(s.anchoredPosition());
    }
  }

  std::unordered_map<Object*, Object*> map_;
  std::vector<std::pair<const Component*, Component*>> components_;

 public:
  static GameObject& Place(const GameObject& original, Transform* parent, const Vector3* position,
                           const Vector3* euler);
};

GameObject& Cloner::Place(const GameObject& original, Transform* parent, const Vector3* position,
                          const Vector3* euler) {
  World& world = CurrentWorld();
  Cloner cloner;
  GameObject* copy = cloner.Copy(original);
  copy->SetName(original.name() + "(Clone)");
  world.Adopt(*copy);
  // A parent that is not in the scene is ignored, and the copy is attached to none.
  Transform* target = parent && parent->gameObject().inScene() ? parent : nullptr;
  copy->transform_->AttachTo(target ? &target->gameObject() : nullptr);
  // Set after attaching, so that position and angles are applied under the final parent.
  if (position) copy->transform().SetPosition(*position);
  if (euler) copy->transform().SetEulerAngles(*euler);
  world.RefreshActive(*copy);
  return *copy;
}

GameObject& Instantiate(const GameObject& original, Transform* parent) {
  return Cloner::Place(original, parent, nullptr, nullptr);
}

GameObject& Instantiate(const GameObject& original, Vector3 position, Vector3 eulerAngles,
                        Transform* parent) {
  return Cloner::Place(original, parent, &position, &eulerAngles);
}

GameObject& LoadPrefab(std::string_view name) {
  World& world = CurrentWorld();
  // A prefab already loaded is returned itself, not as a copy, so a change made to it shows in
  // later clones.
  if (auto it = world.prefabs.find(name); it != world.prefabs.end()) return *it->second;
  return SceneLoader::LoadPrefab(world, name, SceneManager::PrefabPath(name));
}

GameObject& InstantiatePrefab(std::string_view name, Transform* parent) {
  return Instantiate(LoadPrefab(name), parent);
}

}  // namespace engine
