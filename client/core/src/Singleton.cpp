/*
 * On Awake, makes one copy of the template held in the ResourceManager field and keeps its address
 * in InstanceResourceManager.
 */
#include "client/core/Singleton.h"

#include "engine/core/Instantiate.h"
#include "engine/log/Log.h"

namespace velmora {

void Singleton::Reflect(engine::TypeBuilder& t) {
  t.Field("ResourceManager", &Singleton::ResourceManager);
}

void Singleton::Awake() {
  // An address already stored ends the call, so a repeated Awake makes no second copy.
  if (InstanceResourceManager) return;
  engine::GameObject* holderTemplate = ResourceManager.get();
  if (!holderTemplate) {
    engine::log::Error(
        "Singleton on {} has no ResourceManager template; no network holder was "
        "made.",
        gameObject().path());
    return;
  }
  InstanceResourceManager =
      &engine::Instantiate(*holderTemplate, engine::Vector3{0, 0, 0}, engine::Vector3{0, 0, 0});
}

}  // namespace velmora
