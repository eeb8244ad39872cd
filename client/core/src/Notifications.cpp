/*
 * Keeps a single instance alive across scenes and queues the reminders in kReminders each time the
 * application loses focus. Regaining focus initialises the notification service instead.
 */
#include "client/core/Notifications.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "services/LocalNotifications.h"
#include "services/Translation.h"

namespace velmora {
namespace {

engine::Ref<Notifications> instance;

struct Reminder {
  // Counted from the loss of focus and turned into seconds for Send: 8 hours become 28800.
  double hours;
  const char* title;
  const char* body;
};
constexpr Reminder kReminders[] = {
    {8, "PUSH/TITLE/FREE_CHEST", "PUSH/BODY/FREE_CHEST"},
    {24, "PUSH/TITLE/DAILY", "PUSH/BODY/DAILY"},
    {168, "PUSH/TITLE/WEEK", "PUSH/BODY/WEEK"},
};

}  // namespace

// The first instance stays. A later one destroys its own game object, and the identity check in
// OnDestroy keeps that from clearing the reference to the first.
void Notifications::Awake() {
  if (instance && instance.get() != this) {
    Destroy(gameObject());
    return;
  }
  instance = this;
  DontDestroyOnLoad(gameObject());
}

void Notifications::Start() {
  engine::log::Info("--------------------------------");
  engine::log::Info(services::Translation::Translate("PUSH/TITLE/DAILY"));
}

void Notifications::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void Notifications::OnApplicationFocus(bool hasFocus) {
  if (hasFocus) {
    services::LocalNotifications::Initialize(true);
    return;
  }
  for (const Reminder& r : kReminders) {
    services::LocalNotification n;
    n.title = services::Translation::Translate(r.title);
    n.body = services::Translation::Translate(r.body);
    n.smallIcon = "icon_0";
    n.largeIcon = "icon_1";
    n.intentData = kOpeningData;
    services::LocalNotifications::Send(std::move(n), r.hours * 3600);
  }
}

}  // namespace velmora
