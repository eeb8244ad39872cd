/*
 * Keeps the game object it sits on alive across scene loads.
 */
#include "client/core/DontDestroy.h"

#include "engine/core/Object.h"

namespace velmora {

void DontDestroy::Start() {
  engine::Object::DontDestroyOnLoad(gameObject());
}

}  // namespace velmora
