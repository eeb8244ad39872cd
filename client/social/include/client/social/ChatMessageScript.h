#pragma once
// ChatMessageScript: one drawn chat line, "[HH:mm] name" over the message; a tap opens the
// author popup. Player text is shown as typed (markup is not interpreted). Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class ChatMessageScript : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Name;
  engine::Ref<engine::ui::Text> MessageText;
  Ptr<ChatMessage> Message;

  void SetUp(const Ptr<ChatMessage>& message);
  void OpenContext();
  static void Reflect(engine::TypeBuilder& t);
};

// "HH:mm" of a time, 24-hour, as received (UTC).
std::string ChatTime(DateTime time);

}  // namespace velmora
