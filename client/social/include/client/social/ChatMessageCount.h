#pragma once
// ChatMessageCount: the unread-chat marker on other screens; raised by every pushed chat
// message, lowered when the chat opens. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace velmora {

class ChatMessageCount : public engine::Component {
 public:
  engine::Ref<engine::GameObject> CountMessage;

  void Start() override;
  void NewChatMessage();
  void Hide();
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
