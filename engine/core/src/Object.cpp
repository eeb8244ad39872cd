/*
 * Gives each Object a slot in a shared table plus a generation number, which together tell a live
 * object from a destroyed one even after the slot is reused. Destroying and keeping objects is
 * left to the current world.
 */
#include "engine/core/Object.h"

#include <string>

#include "World.h"
#include "engine/core/Ref.h"

namespace engine {

namespace {
std::vector<std::uint32_t>& FreeSlots() {
  static std::vector<std::uint32_t> free;
  return free;
}
}  // namespace

std::vector<detail::HandleSlot>& detail::HandleTable() {
  static std::vector<HandleSlot> table(1);  // slot 0 stays empty
  return table;
}

void detail::ThrowMissing(const char* what) {
  throw MissingReferenceError(std::string("the object behind this reference has been destroyed (") +
                              what + ")");
}

Object::Object() {
  auto& table = detail::HandleTable();
  auto& free = FreeSlots();
  if (free.empty()) {
    handleIndex_ = static_cast<std::uint32_t>(table.size());
    table.push_back({});
  } else {
    handleIndex_ = free.back();
    free.pop_back();
  }
  // Taken only after push_back, which may move the table and leave earlier references to slots
  // dangling.
  detail::HandleSlot& slot = table[handleIndex_];
  slot.object = this;
  handleGeneration_ = slot.generation;
}

Object::~Object() {
  detail::HandleSlot& slot = detail::HandleTable()[handleIndex_];
  slot.object = nullptr;
  // The new generation makes old handles to this slot stale; a count that wraps to 0 moves on to
  // 1.
  if (++slot.generation == 0) slot.generation = 1;
  FreeSlots().push_back(handleIndex_);
}

void Object::Destroy(Object* object, float delay) {
  if (!object) return;
  CurrentWorld().RequestDestroy(*object, delay);
}

void Object::DontDestroyOnLoad(GameObject& object) {
  CurrentWorld().KeepOnLoad(object);
}

}  // namespace engine
