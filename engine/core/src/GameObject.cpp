/*
 * Keeps a tree of named objects, each owning its components, with the Transform in slot 0 holding
 * the parent and child links. Create joins an object to the current World at once; one built by
 * the constructor alone has no world, and components attached to it are not awakened. Searches
 * walk the world's root lists depth first, and messages reach handlers through each component's
 * reflected methods.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <functional>

#include "World.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"

namespace engine {

GameObject::GameObject(std::string name, bool rect) : name_(std::move(name)) {
  std::unique_ptr<Transform> t;
  const TypeInfo* type = nullptr;
  if (rect) {
    t = std::make_unique<RectTransform>();
    type = &ComponentRegistry::Register<RectTransform>();
  } else {
    t = std::make_unique<Transform>();
    type = &ComponentRegistry::Register<Transform>();
  }
  // The Transform is bound by hand and must be the first component: AttachComponent replaces slot
  // 0, and the destructor relies on it being last to go.
  t->gameObject_ = this;
  t->typeInfo_ = type;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children first, then components from last to first (the Transform goes last).
  std::vector<GameObject*> children = std::move(transform_->children_);
  // The children were moved to a local list, so nothing that happens to children_ during a delete
  // can upset this loop.
  for (GameObject* child : children) delete child;
  while (!components_.empty()) components_.pop_back();
}

GameObject& GameObject::Create(std::string name, Transform* parent) {
  World& world = CurrentWorld();
  auto* object = new GameObject(std::move(name), false);
  object->world_ = &world;
  GameObject* target = parent ? &parent->gameObject() : nullptr;
  // A parent from another world, or from a tree without one, is dropped as if none had been given.
  if (target && target->world_ != &world) target = nullptr;
  object->transform_->AttachTo(target);
  // Comes after attaching, because whether the object is active also depends on its parents.
  world.RefreshActive(*object);
  return *object;
}

void GameObject::SetTag(std::string tag) {
  tag_ = std::move(tag);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (world_) world_->RefreshActive(*this);
}

// A child counts as being destroyed as soon as an ancestor is marked, without being marked itself.
bool GameObject::isDestroying() const {
  for (const GameObject* o = this; o; o = o->parentObject())
    if (o->destroyRequested_) return true;
  return false;
}

GameObject* GameObject::parentObject() const {
  return transform_->parent_;
}

const std::vector<GameObject*>& GameObject::childObjects() const {
  return transform_->children_;
}

// Takes ownership of the component and binds it to this object; on an active object in a world it
// also awakes and enables it before returning. A null component stands for a Transform type, and
// the result is then the object's Transform, replaced if need be.
Component& GameObject::AttachComponent(std::unique_ptr<Component> component, const TypeInfo& type) {
  if (!component) {
    // A Transform type: every object already has one; RectTransform replaces a plain one.
    const bool wantRect = type.name() == ComponentRegistry::Register<RectTransform>().name();
    if (!wantRect || transform_->isRect_) return *transform_;
    auto rect = std::make_unique<RectTransform>();
    Transform& old = *transform_;
    rect->gameObject_ = this;
    rect->typeInfo_ = &type;
    rect->localEuler_ = old.localEuler_;
    rect->localScale_ = old.localScale_;
    rect->parent_ = old.parent_;
    // parent_ and children_ point to GameObjects, not Transforms, so the relatives need no update
    // when this Transform is swapped.
    rect->children_ = std::move(old.children_);
    // This must be a copy: the assignment to components_[0] destroys the old Transform, and
    // references to it end there.
    const Vector3 p = old.localPosition_;
    transform_ = rect.get();
    components_[0] = std::move(rect);
    transform_->SetLocalPosition(p);
    return *transform_;
  }
  Component& c = *component;
  c.gameObject_ = this;
  c.typeInfo_ = &type;
  c.callbacks_ = type.callbacks();
  components_.push_back(std::move(component));
  if (world_ && activeInHierarchy_ && !destroyRequested_) {
    // Awakening may destroy the component or switch off the object, so the Ref is tested before c
    // is used again.
    Ref<Component> alive(&c);
    world_->AwakeComponent(c);
    if (alive && activeInHierarchy_ && c.enabled_) world_->EnableComponent(c);
  }
  return c;
}

Component* GameObject::AddComponent(std::string_view typeName) {
  const TypeInfo* type = ComponentRegistry::Find(typeName);
  if (!type) return nullptr;
  std::unique_ptr<Component> c = type->Create();
  // Create gives null for a Transform type, which AttachComponent handles itself.
  if (!c) return &AttachComponent(nullptr, *type);
  return &AttachComponent(std::move(c), *type);
}

// Compares the exact type name, so a component is not found under the name of its base class; the
// first match wins.
Component* GameObject::GetComponent(std::string_view typeName) const {
  for (const auto& c : components_)
    if (c->typeInfo_ && c->typeInfo_->name() == typeName) return c.get();
  return nullptr;
}

void GameObject::SendMessage(std::string_view method, const Arg& arg) const {
  // By index: a handler may add or remove components.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->typeInfo_) continue;
    // Each component with a handler of this name gets the message; the others are passed over
    // silently.
    if (const MethodInfo* m = c->typeInfo_->FindMethod(method)) m->invoke(*c, arg);
  }
}

void GameObject::SendMessageUpwards(std::string_view method, const Arg& arg) const {
  for (const GameObject* o = this; o; o = o->parentObject()) o->SendMessage(method, arg);
}

namespace {

// Visits a parent before its children. With activeOnly, an inactive object cuts off its whole
// branch.
template <class F>
GameObject* Walk(GameObject& o, bool activeOnly, const F& match) {
  if (activeOnly && !o.activeInHierarchy()) return nullptr;
  if (match(o)) return &o;
  for (GameObject* child : o.childObjects())
    if (GameObject* found = Walk(*child, activeOnly, match)) return found;
  return nullptr;
}

template <class F>
GameObject* WalkAll(bool activeOnly, const F& match) {
  World& world = CurrentWorld();
  for (auto* list : {&world.roots, &world.keptRoots})
    for (GameObject* root : *list)
      if (GameObject* found = Walk(*root, activeOnly, match)) return found;
  return nullptr;
}

// Takes the first part as the root's name and leaves the rest to Transform::Find:
// "/UI/Panel/Title" wants root "UI", then "Panel/Title" below it. Roots may share a name, so a
// miss or an inactive hit moves on to the next one.
GameObject* ByPath(std::string_view path, bool activeOnly) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const auto slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  World& world = CurrentWorld();
  for (auto* list : {&world.roots, &world.keptRoots}) {
    for (GameObject* root : *list) {
      if (root->name() != rootName) continue;
      Transform* t = root->transform().Find(rest);
      if (!t) continue;
      GameObject& found = t->gameObject();
      if (!activeOnly || found.activeInHierarchy()) return &found;
    }
  }
  return nullptr;
}

}  // namespace

GameObject* GameObject::Find(std::string_view name, bool includeInactive) {
  // A path is followed from a root, whereas a plain name matches at any depth.
  if (name.find('/') != std::string_view::npos) return ByPath(name, !includeInactive);
  return WalkAll(!includeInactive, [name](const GameObject& o) { return o.name() == name; });
}

// The walk stops at the first object for which visit returns true and returns it; false moves on.
GameObject* GameObject::FindFirst(bool includeInactive,
                                  const std::function<bool(GameObject&)>& visit) {
  return WalkAll(!includeInactive, [&visit](GameObject& o) { return visit(o); });
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  return WalkAll(true, [tag](const GameObject& o) { return o.CompareTag(tag); });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  WalkAll(true, [&](GameObject& o) {
    if (o.CompareTag(tag)) out.push_back(&o);
    // Never reporting a match keeps the walk going, so all active objects with the tag are
    // gathered.
    return false;
  });
  return out;
}

GameObject* GameObject::FindByPath(std::string_view path) {
  return ByPath(path, false);
}

std::string GameObject::path() const {
  std::string out = name_;
  for (const GameObject* o = parentObject(); o; o = o->parentObject()) out = o->name_ + "/" + out;
  return out;
}

}  // namespace engine
