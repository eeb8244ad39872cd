/*
 * Turns a marker on whenever a chat message event arrives and off again through Hide; it keeps no
 * number, so repeated messages just leave the marker shown.
 */
#include "client/social/ChatMessageCount.h"

#include "client/net/WebsoketManager.h"
#include "client/social/SocialUi.h"
#include "engine/core/Registry.h"

namespace velmora {

void ChatMessageCount::Reflect(engine::TypeBuilder& t) {
  t.Field("CountMessage", &ChatMessageCount::CountMessage);
}

void ChatMessageCount::Start() {
  // Without a WebsoketManager at this moment nothing is connected, and no later attempt follows.
  if (auto* ws = WebsoketManager::Find())
    ws->events.chatMessage.Connect(*this, [this](const Ptr<ChatMessage>&) { NewChatMessage(); });
}

void ChatMessageCount::NewChatMessage() {
  social::Show(CountMessage, true);
}

void ChatMessageCount::Hide() {
  social::Show(CountMessage, false);
}

}  // namespace velmora
