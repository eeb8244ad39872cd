#pragma once
// Local notifications on the desktop: scheduled ones are kept in notifications.json in the data
// folder (so they survive the game ending) and, when due while the game runs, are shown as
// desktop notifications (notify-send, when a display is present) and written to the log. Times
// follow the DeviceClock. Main thread only; pumped by the ServiceHost.
#include <cstdint>
#include <string>
#include <vector>

namespace services {

struct LocalNotification {
  std::int64_t id = 0;
  std::string title;
  std::string body;
  std::string smallIcon;
  std::string largeIcon;
  std::string intentData;   // the opening-data text handed back when the player opens it
  std::int64_t fireAt = 0;  // DeviceClock seconds
};

class LocalNotifications {
 public:
  // Starts the service; cancelPending withdraws every scheduled notification.
  static void Initialize(bool cancelPending);
  // Schedules a notification delaySeconds from now; returns its id.
  static std::int64_t Send(LocalNotification notification, double delaySeconds);
  static std::vector<LocalNotification> Pending();
  // Shows and withdraws the notifications that are due.
  static void ShowDue();
  // Notifications shown by this process, oldest first.
  static const std::vector<LocalNotification>& Shown();
  // Reads the kept schedule again (a new start).
  static void Reload();
};

}  // namespace services
