/*
 * Drives a popup of actions on one character: add as friend, write privately or invite to the
 * party. Setup stores the character and chat links to the owning Chat; Update does nothing until
 * both are set. SendPrivate and InviteFriend close the popup at once, while AddToFriend closes it
 * when the answer arrives.
 */
#include "client/social/ChatContext.h"

#include "client/net/APIManager.h"
#include "client/social/Chat.h"
#include "client/social/ConfirmationWindow.h"
#include "client/social/SocialUi.h"
#include "engine/core/Registry.h"

namespace velmora {

void ChatContext::Reflect(engine::TypeBuilder& t) {
  t.Field("ButtonParty", &ChatContext::ButtonParty)
      .Field("TextAlreadyInParty", &ChatContext::TextAlreadyInParty)
      .Field("chat", &ChatContext::chat)
      .Method("AddToFriend", &ChatContext::AddToFriend)
      .Method("SendPrivate", &ChatContext::SendPrivate)
      .Method("InviteFriend", &ChatContext::InviteFriend)
      .Method("Close", &ChatContext::Close);
}

void ChatContext::Setup(const Ptr<VelmoraCharacter>& character) {
  Character = character;
}

void ChatContext::Close() {
  gameObject().SetActive(false);
}

void ChatContext::Update() {
  Chat* owner = chat.get();
  if (owner == nullptr || !Character) return;
  const bool inParty = owner->PartyMembers.contains(Character->accountId.value_or(""));
  // Writes only when the visible object is the wrong one. If both are hidden neither branch runs,
  // so one of the two has to start out shown.
  if (inParty && social::Shown(ButtonParty)) {
    social::Show(ButtonParty, false);
    social::Show(TextAlreadyInParty, true);
  } else if (!inParty && social::Shown(TextAlreadyInParty)) {
    social::Show(ButtonParty, true);
    social::Show(TextAlreadyInParty, false);
  }
}

void ChatContext::AddToFriend() {
  APIManager* api = APIManager::Find();
  if (!Character || api == nullptr) return;
  StartCoroutine(api->AddFriend(Character->accountId.value_or(""), [this](bool) {
    // The friend list is requested again whatever the result, as the bool is ignored.
    if (Chat* owner = chat.get()) owner->GetFriends();
    Close();
  }));
}

void ChatContext::SendPrivate() {
  if (Chat* owner = chat.get(); owner && Character)
    owner->InitPrivatAnonymousChatAndOpen(Character);
  Close();
}

void ChatContext::InviteFriend() {
  Chat* owner = chat.get();
  ConfirmationWindow* window = owner ? owner->ConfirmationWindow.get() : nullptr;
  if (window && Character) {
    // Type 2 is the party invitation; the null entry means there is no friend row to update
    // afterwards.
    window->SetConfirmType(2, Character->accountId.value_or(""), nullptr);
    window->Open();
  }
  Close();
}

}  // namespace velmora
