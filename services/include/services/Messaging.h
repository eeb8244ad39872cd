#pragma once
// Client of the cloud push service: registers the device and hands its registration token to the
// listener (the token is registered with the log's redaction filter). The local realm's push
// service sends no messages to a desktop device, so the message listener is only kept.
// Listeners run on the main thread. Main thread only.
#include <functional>
#include <string>

namespace services {

struct PushMessage {
  std::string from;
  std::string data;
};

class Messaging {
 public:
  using TokenListener = std::function<void(const std::string& token)>;
  using MessageListener = std::function<void(const PushMessage& message)>;

  // Sets the listeners (replacing earlier ones: the game has one subscriber, which may subscribe
  // again each time its screen opens) and registers the device once per start (the user id,
  // when known, goes with the registration).
  static void Subscribe(TokenListener onToken, MessageListener onMessage);
  static void Reset();
};

}  // namespace services
