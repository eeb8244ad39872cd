#include "client/net/NetComponents.h"

#include <functional>
#include <utility>

#include "client/core/MainController.h"
#include "client/core/ScenesManager.h"
#include "client/net/APIManager.h"
#include "client/net/WebsoketManager.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"

namespace velmora {
namespace {

// The server operations the screen flow starts when the player goes back.
engine::Routine UpdateAvatarOperation(int avatarId, std::function<void(bool)> done) {
  APIManager* api = APIManager::Find();
  if (!api) {
    engine::log::Error("No server operations component is open; the avatar is not sent.");
    co_return;
  }
  co_await api->UpdateAvatar(std::move(done), avatarId);
}

engine::Routine ArenaCancellationOperation() {
  APIManager* api = APIManager::Find();
  if (!api) {
    engine::log::Error("No server operations component is open; the arena registration stays.");
    co_return;
  }
  co_await api->ArenaCancellation();
}

engine::Routine UpdatePositionOperation(WorldPosition position) {
  APIManager* api = APIManager::Find();
  if (!api) {
    engine::log::Error("No server operations component is open; the position is not reported.");
    co_return;
  }
  co_await api->UpdatePosition(position);
}

}  // namespace

void RegisterNetComponents() {
  engine::ComponentRegistry::Register<APIManager>();
  engine::ComponentRegistry::Register<WebsoketManager>();
  ScenesManager::updateAvatarOperation = &UpdateAvatarOperation;
  ScenesManager::arenaCancellationOperation = &ArenaCancellationOperation;
  MainController::updatePositionOperation = &UpdatePositionOperation;
}

}  // namespace velmora
