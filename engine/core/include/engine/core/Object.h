#pragma once
// Base of everything in the object tree (GameObject and Component). An Object owns a slot in the
// handle table so that Ref<T> handles can tell when it is gone. Objects are owned by the tree:
// never delete one yourself, call Destroy, which takes effect at the end of the frame (it is safe
// to ask twice). Main thread only.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine {

class GameObject;

// Thrown when a handle to an object that no longer exists is dereferenced, or when an engine
// facility is used without an Engine running. Caught by the frame like any other exception.
class MissingReferenceError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Destroys a GameObject (with its children and components) or a single component at the end of
  // the frame in which `delay` seconds of scaled time have passed. Asking again changes nothing.
  static void Destroy(Object* object, float delay = 0);
  static void Destroy(Object& object, float delay = 0) { Destroy(&object, delay); }
  // Keeps the root of this object's tree alive across scene loads.
  static void DontDestroyOnLoad(GameObject& object);

  std::uint32_t handleIndex() const { return handleIndex_; }
  std::uint32_t handleGeneration() const { return handleGeneration_; }

 private:
  std::uint32_t handleIndex_ = 0;
  std::uint32_t handleGeneration_ = 0;
};

}  // namespace engine
