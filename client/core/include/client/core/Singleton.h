#pragma once
// Singleton: makes the network holder (tag "ResourceManger", carrying the request and real-time
// components) from its template when its screen starts and no live holder exists. The holder
// survives screen changes; after logout destroys it, the next start makes a new one.
#include "client/state/GameState.h"
#include "engine/core/Component.h"

namespace velmora {

// InstanceResourceManager, the one live network holder or null, is that of state::Singleton.
class Singleton : public engine::Component, public state::Singleton {
 public:
  engine::Ref<engine::GameObject> ResourceManager;  // the template

  void Awake() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
