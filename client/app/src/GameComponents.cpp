#include "client/app/GameComponents.h"

#include "client/core/CoreComponents.h"
#include "client/core/SessionComponents.h"
#include "client/net/NetComponents.h"
#include "engine/ui/UiComponents.h"

namespace velmora {

void RegisterGameComponents() {
  engine::ui::RegisterUiComponents();
  RegisterCoreComponents();
  RegisterSessionComponents();
  RegisterNetComponents();
}

}  // namespace velmora
