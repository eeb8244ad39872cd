#include "client/inventory/DeleteConfirmation.h"

#include <string>

#include "client/net/APIManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "protocol/Json.h"

namespace velmora {

void DeleteConfirmation::Ask(const Item& item, int count) {
  item_ = item;
  count_ = count;
  pending_ = true;
  if (engine::ui::Text* q = Question.get()) {
    const std::string what = item.name.value_or("this item");
    q->text = count > 1 ? "Discard " + std::to_string(count) + " \u00d7 " + what + " for good?"
                        : "Discard " + what + " for good?";
  }
  gameObject().SetActive(true);
}

void DeleteConfirmation::Confirm() {
  gameObject().SetActive(false);
  if (!pending_) return;
  pending_ = false;
  auto* api = APIManager::Find();
  if (!api) {
    base::log::Error("No server operations component is open; item {} is not deleted.", item_.id);
    return;
  }
  Item body = item_;
  if (count_ > 0) body.count = count_;
  // On the network holder, so the deletion finishes even when the screen is left at once.
  api->StartCoroutine(api->DeleteInventoryItem(Encode(body)));
}

void DeleteConfirmation::Cancel() {
  gameObject().SetActive(false);
  if (!pending_) return;
  pending_ = false;
  // The view is gone from the screen but not from the server: the screen is built again.
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name());
}

void DeleteConfirmation::Reflect(engine::TypeBuilder& t) {
  t.Field("Question", &DeleteConfirmation::Question);
  t.Method("Confirm", &DeleteConfirmation::Confirm).Method("Cancel", &DeleteConfirmation::Cancel);
}

}  // namespace velmora
