#pragma once
// The component of type T on an object a test made or found. A missing one fails the test with
// an exception naming the object (gtest reports it) rather than being dereferenced.
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace velmora_test {

template <class T>
T& ComponentOf(const engine::GameObject& object) {
  T* component = object.GetComponent<T>();
  if (component == nullptr)
    throw std::logic_error(object.path() + " has no component " + typeid(T).name());
  return *component;
}

// The same on the object a component sits on.
template <class T>
T& ComponentOf(const engine::Component& sibling) {
  return ComponentOf<T>(sibling.gameObject());
}

}  // namespace velmora_test
