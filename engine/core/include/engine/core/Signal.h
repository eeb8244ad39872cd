#pragma once
// Signal<A...>: a typed event whose listeners are scoped to a component. Connect(owner, fn) keeps
// fn for as long as `owner` exists; once the owner is destroyed its listener drops out by itself,
// so fn may capture `this` of the owner. Emit calls the listeners in the order they connected,
// each with the same arguments; a listener may connect or destroy others (including its own
// owner) meanwhile: listeners added during an Emit first hear the next one, and one whose owner
// is gone is skipped. Main thread only, like the components it serves.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

template <class... A>
class Signal {
 public:
  using Listener = std::function<void(A...)>;

  void Connect(Component& owner, Listener listener) {
    listeners_.push_back(Entry{Ref<Component>(owner), std::move(listener)});
  }

  void Emit(A... args) {
    const std::vector<Entry> listeners = listeners_;  // listeners may change the list
    for (const Entry& entry : listeners) {
      // Checked before each call: an earlier listener may have destroyed this owner.
      if (entry.owner.get() != nullptr && entry.listener) entry.listener(args...);
    }
    std::erase_if(listeners_, [](const Entry& entry) { return entry.owner.get() == nullptr; });
  }

  // Listeners whose owner still exists.
  std::size_t ListenerCount() const {
    std::size_t n = 0;
    for (const Entry& entry : listeners_)
      if (entry.owner.get() != nullptr) ++n;
    return n;
  }

 private:
  struct Entry {
    Ref<Component> owner;
    Listener listener;
  };
  std::vector<Entry> listeners_;
};

}  // namespace engine
