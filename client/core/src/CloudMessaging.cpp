/*
 * Subscribes two logging callbacks to the messaging service; they capture nothing, so they depend
 * on no object's lifetime.
 */
#include "client/core/CloudMessaging.h"

#include "engine/log/Log.h"
#include "services/Messaging.h"

namespace velmora {

void CloudMessaging::Init() {
  services::Messaging::Subscribe(
      [](const std::string&) { engine::log::Info("Received Registration Token: "); },
      [](const services::PushMessage& m) {
        engine::log::Info("Received a new message from: {}", m.from);
      });
}

}  // namespace velmora
