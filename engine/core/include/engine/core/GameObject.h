#pragma once
// GameObject: a node of the object tree with a name, a tag, an active flag, a Transform (or a
// RectTransform for UI objects), ordered children and components. The scene owns its root
// objects; an object owns its children and components. Hold objects across frames only through
// Ref<GameObject>. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

namespace engine {

class Transform;
class World;

class GameObject final : public Object {
 public:
  // A new active object at the root of the active scene, with a plain Transform at the origin.
  // `parent` places it under that transform instead (local values at zero).
  static GameObject& Create(std::string name, Transform* parent = nullptr);

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself, all its ancestors active, and part of a loaded scene (prefab templates never
  // are).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // False for prefab templates.
  bool inScene() const { return world_ != nullptr; }

  Transform& transform() const { return *transform_; }
  GameObject* parentObject() const;
  const std::vector<GameObject*>& childObjects() const;
  // True once Destroy has been asked for this object or one of its ancestors.
  bool isDestroying() const;

  // Adds a component; Awake and OnEnable run at once when the object is active. Adding a
  // RectTransform replaces the object's Transform, keeping its local values.
  template <class T>
  T& AddComponent();
  // Adds a component of a registered type by name; null when no such type is registered.
  Component* AddComponent(std::string_view typeName);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object first, then its descendants depth-first in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  // Ancestors only, starting at the parent (the search the drag-and-drop code relies on).
  template <class T>
  T* GetComponentInAncestors(bool includeInactive = true) const;
  // The component whose registered type name is `typeName` (or derives from it), or null.
  Component* GetComponent(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the handler `method` registered on every component of this object that has one. An
  // object without such a handler is no error.
  void SendMessage(std::string_view method, const Arg& arg = {}) const;
  // The same on this object and then on each ancestor in turn.
  void SendMessageUpwards(std::string_view method, const Arg& arg = {}) const;

  // Searches the loaded scenes (the active scene first, then the objects kept across loads).
  // Find: the first active object with this name (with `includeInactive`, inactive ones too); a
  // name with '/' is a path from a root.
  static GameObject* Find(std::string_view name, bool includeInactive = false);
  // The first component of type T (or derived from it) on an active object, depth-first in child
  // order (with `includeInactive`, on inactive objects too); all of them.
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false);
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
  // Calls `visit` on every object of the loaded scenes in the order Find searches (skipping
  // inactive subtrees unless `includeInactive`) until it returns true; returns that object.
  static GameObject* FindFirst(bool includeInactive, const std::function<bool(GameObject&)>& visit);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  // An object by its path of names from a root ("Canvas/Login/SignIn"), active or not.
  static GameObject* FindByPath(std::string_view path);
  // The component of type T on the object Find or FindByPath gives; null when either is missing.
  template <class T>
  static T* FindComponent(std::string_view name, bool includeInactive = false);
  template <class T>
  static T* FindComponentByPath(std::string_view path);
  // The path of names from the root, as FindByPath takes it.
  std::string path() const;

 private:
  friend class World;
  friend class Component;
  friend class Transform;
  friend class SceneLoader;
  friend class Cloner;
  GameObject(std::string name, bool rect);

  Component& AttachComponent(std::unique_ptr<Component> component, const TypeInfo& type);

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyRequested_ = false;
  bool keepOnLoad_ = false;
  Transform* transform_ = nullptr;  // always components_[0]
  std::vector<std::unique_ptr<Component>> components_;
  World* world_ = nullptr;  // null for prefab templates and objects being built
};

}  // namespace engine

#include "engine/core/Registry.h"

namespace engine {

template <class T>
T* GameObject::FindComponent(std::string_view name, bool includeInactive) {
  GameObject* object = Find(name, includeInactive);
  return object == nullptr ? nullptr : object->GetComponent<T>();
}

template <class T>
T* GameObject::FindComponentByPath(std::string_view path) {
  GameObject* object = FindByPath(path);
  return object == nullptr ? nullptr : object->GetComponent<T>();
}

template <class T>
T& GameObject::AddComponent() {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs a component type");
  const TypeInfo& type = ComponentRegistry::Register<T>();
  if constexpr (std::is_base_of_v<Transform, T>) {
    return static_cast<T&>(AttachComponent(nullptr, type));
  } else {
    return static_cast<T&>(AttachComponent(std::make_unique<T>(), type));
  }
}

template <class T>
T* GameObject::FindObjectOfType(bool includeInactive) {
  T* found = nullptr;
  FindFirst(includeInactive, [&found](GameObject& o) {
    found = o.GetComponent<T>();
    return found != nullptr;
  });
  return found;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  FindFirst(includeInactive, [&out](GameObject& o) {
    for (T* c : o.GetComponents<T>()) out.push_back(c);
    return false;
  });
  return out;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (GameObject* child : childObjects())
    if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* own : GetComponents<T>()) out.push_back(own);
  for (GameObject* child : childObjects())
    for (T* found : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(found);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const GameObject* o = this; o; o = o->parentObject())
    if (includeInactive || o->activeInHierarchy_)
      if (T* found = o->GetComponent<T>()) return found;
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInAncestors(bool includeInactive) const {
  GameObject* parent = parentObject();
  return parent ? parent->GetComponentInParent<T>(includeInactive) : nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine

#include "engine/core/Transform.h"
