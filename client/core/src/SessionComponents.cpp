/*
 * Adds nine component types to the engine's component registry in one call. The calls run in the
 * order written, Configuration first and WindowSwitch last. The function keeps no state of its
 * own, so a further component type needs its own Register line here and its header above.
 */
#include "client/core/SessionComponents.h"

#include "client/core/FireAuth.h"
#include "client/core/Notifications.h"
#include "client/core/PrivacyPolicy.h"
#include "client/core/RateScript.h"
#include "client/core/SocialLogin.h"
#include "client/core/SystemMessage.h"
#include "client/core/TestPlayerDialog.h"
#include "client/core/WindowSwitch.h"
#include "client/state/Configuration.h"
#include "engine/core/Registry.h"

namespace velmora {

void RegisterSessionComponents() {
  engine::ComponentRegistry::Register<Configuration>();
  engine::ComponentRegistry::Register<FireAuth>();
  engine::ComponentRegistry::Register<SocialLogin>();
  engine::ComponentRegistry::Register<TestPlayerDialog>();
  engine::ComponentRegistry::Register<SystemMessage>();
  engine::ComponentRegistry::Register<RateScript>();
  engine::ComponentRegistry::Register<PrivacyPolicy>();
  engine::ComponentRegistry::Register<Notifications>();
  engine::ComponentRegistry::Register<WindowSwitch>();
}

}  // namespace velmora
