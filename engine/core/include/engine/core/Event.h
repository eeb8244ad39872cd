#pragma once
// Event: a list of handlers to call when something happens (a button's onClick, a toggle's
// onValueChanged). Bindings come from files: each names a target object, a component type and a
// registered handler, with an optional argument (a literal, or an object of the same file passed
// by reference); without one, Invoke's argument is passed.
// Listeners added in code are called after the bindings. A listener added with an owner is
// skipped once the owner is destroyed. An exception escaping one handler is logged and reported;
// the others still run. Main thread only.
//
// In a file: "onClick": [{"target": "manager", "method": "ScenesManager.loadScene", "arg":
// "World"}]
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Arg.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {

class Event {
 public:
  struct Binding {
    Ref<GameObject> target;
    std::string component;  // registered type name
    std::string method;     // registered handler name
    bool hasArgument = false;
    Arg argument;
    // An object argument: the handler gets this object while it exists, and is skipped after.
    bool argumentIsObject = false;
    Ref<GameObject> argumentObject;
  };
  using Listener = std::function<void(const Arg&)>;

  void AddBinding(Binding binding) { bindings_.push_back(std::move(binding)); }
  const std::vector<Binding>& bindings() const { return bindings_; }

  void AddListener(Listener listener);
  void AddListener(const Object& owner, Listener listener);
  void RemoveAllListeners() { listeners_.clear(); }

  void Invoke(const Arg& arg = {}) const;

 private:
  friend struct FieldCodec<Event>;
  struct Runtime {
    bool owned = false;
    Ref<Object> owner;
    Listener listener;
  };
  std::vector<Binding> bindings_;
  std::vector<Runtime> listeners_;
};

// Bindings are serialized; listeners added in code are not copied by Instantiate.
template <>
struct FieldCodec<Event> {
  static void Read(Event& out, const Json& in, LoadContext& ctx);
  static void Write(const Event& in, Json& out, JsonAllocator& alloc);
  static void Copy(Event& out, const Event& in, const CloneContext& ctx);
};

}  // namespace engine
