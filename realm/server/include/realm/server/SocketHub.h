#pragma once
// Sending side of the WebSocket sessions. Implemented by the server; modules hold a reference.
// Thread: call only from handler or socket callbacks (the realm's single event thread).
#include <cstdint>
#include <string>
#include <vector>

namespace realm {

using SessionId = std::uint64_t;

class SocketHub {
 public:
  virtual ~SocketHub() = default;
  // Queues one text frame; frames to one session go out in the order they were queued.
  // Unknown or closed sessions are ignored.
  virtual void Send(SessionId session, std::string text) = 0;
  // Queues the same text frame to every session of the list, as Send does for each. The server
  // holds the text once for all of them, however many they are.
  virtual void Broadcast(const std::vector<SessionId>& sessions, std::string text) {
    for (const SessionId s : sessions) Send(s, text);
  }
  // Starts the close handshake with that code; onClose follows once the session is gone.
  virtual void Close(SessionId session, std::uint16_t code) = 0;
};

}  // namespace realm
