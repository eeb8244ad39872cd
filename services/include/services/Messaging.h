#pragma once
// Client of the cloud push service: registers the device and hands its registration token to the
// listener (the token is registered with the log's redaction filter), then listens on the push
// channel of the cloud emulator (a WebSocket at "/v1/push/socket") and hands each message to the
// message listener once, in the order sent. A dropped channel is opened again after 5 seconds of
// the device clock and asks for what it missed. Listeners run on the main thread, from Pump().
// Main thread only.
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
  // Lets the push channel deliver its events; the service host calls it once per frame.
  static void Pump();
  static void Reset();
};

}  // namespace services
