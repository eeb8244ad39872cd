/*
 * When enabled, requests the COLLECT_CHEST events and gives each Chest among its children the
 * first event whose consumables have the same quality type.
 */
#include "client/rewards/ChestController.h"

#include "client/net/APIManager.h"
#include "client/rewards/Chest.h"
#include "engine/core/GameObject.h"

namespace velmora {

void ChestController::OnEnable() {
  APIManager* api = APIManager::Find();
  if (api == nullptr) return;
  // The reply can come after this controller is gone, so the callback holds a Ref and does nothing
  // when it is empty.
  engine::Ref<ChestController> self(this);
  pending_ = StartCoroutine(api->GetEvent(
      [self](List<Ptr<PlayerGameEvent>> events) {
        if (ChestController* me = self.get()) me->HandleResponse(events);
      },
      GameEventKind::COLLECT_CHEST));
}

void ChestController::HandleResponse(const List<Ptr<PlayerGameEvent>>& events) {
  if (!events) return;
  engine::Transform& t = gameObject().transform();
  for (int i = 0; i < t.childCount(); ++i) {
    engine::Transform* child = t.GetChild(i);
    Chest* chest = child ? child->gameObject().GetComponent<Chest>() : nullptr;
    // The walk ends at the first child without a Chest, so chests must come before other children.
    if (chest == nullptr) break;
    for (const auto& e : *events) {
      if (e && e->gameEvent && e->gameEvent->consumables &&
          e->gameEvent->consumables->qualityType == chest->QualityType) {
        chest->SetUp(e);
        break;
      }
    }
  }
}

}  // namespace velmora
