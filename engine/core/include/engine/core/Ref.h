#pragma once
// Ref<T>: a weak handle to a GameObject or a component. It reads as null once its object has been
// destroyed, so it is the only way to hold an object across frames. Copying is cheap (two
// integers); get() is one table lookup. Main thread only.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

namespace detail {
struct HandleSlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;  // generation 0 never names a live object
};
// Indexed by Object::handleIndex(); slot 0 is never used.
std::vector<HandleSlot>& HandleTable();
Object* Resolve(std::uint32_t index, std::uint32_t generation);
[[noreturn]] void ThrowMissing(const char* what);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* object) {        // NOLINT: implicit from a pointer, like assigning a reference field
    if (object) {
      index_ = object->handleIndex();
      generation_ = object->handleGeneration();
    }
  }
  Ref(T& object) : Ref(&object) {}  // NOLINT
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT

  // The object, or null once it has been destroyed.
  T* get() const {
    static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs a GameObject or a component type");
    return static_cast<T*>(detail::Resolve(index_, generation_));
  }
  explicit operator bool() const { return get() != nullptr; }
  // Throws MissingReferenceError when the object is gone.
  T* operator->() const { return &**this; }
  T& operator*() const {
    T* p = get();
    if (!p) detail::ThrowMissing(__PRETTY_FUNCTION__);
    return *p;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

inline Object* detail::Resolve(std::uint32_t index, std::uint32_t generation) {
  auto& table = HandleTable();
  if (generation == 0 || index >= table.size()) return nullptr;
  const HandleSlot& slot = table[index];
  return slot.generation == generation ? slot.object : nullptr;
}

}  // namespace engine
