#pragma once
// DontDestroy: keeps its object across screen changes from the moment it starts.
#include "engine/core/Component.h"

namespace velmora {

class DontDestroy : public engine::Component {
 public:
  void Start() override;
};

}  // namespace velmora
