/*
 * Shows one chat message as a timed caption and a text, and opens the context popup for its
 * author. SetUp keeps the message, and OpenContext later builds a small character from it for
 * ChatContext.
 */
#include "client/social/ChatMessageScript.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "client/core/MainController.h"
#include "client/social/Chat.h"
#include "client/social/ChatContext.h"
#include "client/social/SocialUi.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace velmora {

// Subtracting the start of the day leaves the time since midnight, with no time zone conversion.
// Seconds are cut, not rounded: 09:05:59 gives "09:05".
std::string ChatTime(DateTime time) {
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::hh_mm_ss clock{std::chrono::floor<std::chrono::minutes>(time - day)};
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()));
  return text;
}

void ChatMessageScript::Reflect(engine::TypeBuilder& t) {
  t.Field("Name", &ChatMessageScript::Name)
      .Field("MessageText", &ChatMessageScript::MessageText)
      .Method("OpenContext", &ChatMessageScript::OpenContext);
}

void ChatMessageScript::SetUp(const Ptr<ChatMessage>& message) {
  // Stored even when null, which makes OpenContext do nothing; the labels then keep their old
  // text.
  Message = message;
  if (!message) return;
  // Built piece by piece: GCC 12 sees a false overlap (-Wrestrict) in "[" + a temporary.
  std::string caption = "[";
  caption += ChatTime(message->createDate);
  caption += "] ";
  caption += message->characterName.value_or("");
  social::SetPlayerText(Name, caption);
  social::SetPlayerText(MessageText, message->message.value_or(""));
}

void ChatMessageScript::OpenContext() {
  if (!Message) return;
  const auto& hero = MainController::character;
  const std::string from = Message->characterFrom.value_or("");
  // The player's own messages open no popup.
  if (hero && hero->accountId.value_or("") == from) return;
  auto* chat = engine::GameObject::FindObjectOfType<Chat>();
  ChatContext* popup = chat ? chat->ContextChat.get() : nullptr;
  if (popup == nullptr) return;
  // Only the account id and name are known from a message, so the other fields of this character
  // keep their defaults.
  auto author = std::make_shared<VelmoraCharacter>();
  author->accountId = from;
  author->name = Message->characterName;
  popup->gameObject().SetActive(true);
  popup->chat = chat;
  popup->Setup(author);
}

}  // namespace velmora
