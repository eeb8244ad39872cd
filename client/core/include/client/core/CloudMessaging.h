#pragma once
// The push-messaging hook: logs a new registration token (without its value) and each incoming
// message's sender. The token is not sent anywhere.
namespace velmora {

class CloudMessaging {
 public:
  static void Init();
};

}  // namespace velmora
