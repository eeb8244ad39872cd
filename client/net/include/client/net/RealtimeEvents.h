#pragma once
// The typed events of the real-time session, published by WebsoketManager while it applies a
// received message (one per frame, on the main thread). A screen component listens with
//   if (auto* ws = WebsoketManager::Find())
//     ws->events.chatMessage.Connect(*this, [this](const Ptr<ChatMessage>& m) { ... });
// and drops out by itself when its object is destroyed.
#include "engine/core/Signal.h"
#include "protocol/Records.h"

namespace velmora {

struct RealtimeEvents {
  // A chat notice (code CHAT_MSG); the message may be absent.
  engine::Signal<const Ptr<ChatMessage>&> chatMessage;
  // The held character's avatar changed (code UPDATE_AVATAR).
  engine::Signal<> avatarChanged;
  // A party invitation for the party window (command PARTY_INVITE, not deleted); never null.
  engine::Signal<const Ptr<PartyInvite>&> partyInvite;
  // Any message, after the session has applied it to the game state.
  engine::Signal<const VelmoraMessage&> applied;
};

}  // namespace velmora
