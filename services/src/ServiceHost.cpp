/*
 * Ties the services to one engine: the constructor resets or reloads them and registers a pump
 * that drives them, and the destructor takes that pump away.
 */
#include "services/ServiceHost.h"

#include "CloudRequest.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "services/Advertising.h"
#include "services/CloudAuth.h"
#include "services/LocalNotifications.h"
#include "services/Messaging.h"
#include "services/RemoteValues.h"
#include "services/ReportUpload.h"

namespace services {
namespace {
ServiceHost* current = nullptr;
}

ServiceHost::ServiceHost(engine::Engine& engine) : engine_(engine) {
  current = this;
  CloudAuth::Reload();
  RemoteValues::Reset();
  Messaging::Reset();
  LocalNotifications::Reload();
  ReportUpload::Reset();
  Advertising::Reset();
  pump_ = engine_.AddPump([this] {
    http_.Pump();
    LocalNotifications::ShowDue();
    ReportUpload::Pump();
    Messaging::Pump();
    Advertising::Advance(engine::Time::unscaledDeltaTime());
  });
}

ServiceHost::~ServiceHost() {
  // The pump holds this pointer, so it must be gone before the host is.
  engine_.RemovePump(pump_);
  // A newer host may have replaced this one as current, and destroying the older must not clear
  // it.
  if (current == this) current = nullptr;
}

ServiceHost* ServiceHost::Current() {
  return current;
}

}  // namespace services
