#pragma once
// Client of the cloud push service: registers the device and hands its registration token to the
// listeners (the token is registered with the log's redaction filter), and hands incoming
// messages to the message listeners. Listeners run on the main thread. Main thread only.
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

  // Adds the listeners and registers the device once per start (the user id, when known, goes
  // with the registration).
  static void Subscribe(TokenListener onToken, MessageListener onMessage);
  // Delivers a message to the listeners.
  static void Deliver(const PushMessage& message);
  static void Reset();
};

}  // namespace services
