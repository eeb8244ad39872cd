#pragma once
// The drop list of a hunting location: when shown it asks the server what the location's monsters
// can drop and makes one DropNpcPanel per monster with a non-empty list, named by the monster id,
// in the server's order. The location comes from the GlobalLocationInfo above it. Main thread
// only.
#include <cstdint>

#include "client/net/APIManager.h"
#include "engine/core/Component.h"

namespace velmora {

class DropScriptLocation : public engine::Component {
 public:
  engine::Ref<engine::GameObject> ItemIfoWindow;
  std::int64_t locationId = 0;
  engine::Ref<engine::GameObject> LocationNpcContent;  // this object when unset
  engine::Ref<engine::GameObject> NpcPanelTemplate;    // a bare panel when unset

  void OnEnable() override;
  // Builds the panels from an answer (an earlier set is replaced).
  void ShowDrops(const DropsByMonster& drops);
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
