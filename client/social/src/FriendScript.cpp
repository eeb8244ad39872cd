/*
 * Represents one person in the chat's friend list and switches between friend, incoming request,
 * awaiting approval and anonymous panels. SetUp may be called repeatedly with newer data, while
 * Update keeps the invite button in step with party and online state. Deleting and inviting go
 * through the Chat's ConfirmationWindow, which calls back into this row or destroys it.
 */
#include "client/social/FriendScript.h"

#include "client/net/APIManager.h"
#include "client/social/Chat.h"
#include "client/social/ConfirmationWindow.h"
#include "client/social/SocialUi.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"

namespace velmora {

void FriendScript::Reflect(engine::TypeBuilder& t) {
  t.Field("Name", &FriendScript::Name)
      .Field("Friend", &FriendScript::Friend)
      .Field("Request", &FriendScript::Request)
      .Field("WaitForApproval", &FriendScript::WaitForApproval)
      .Field("AnonymousPanel", &FriendScript::AnonymousPanel)
      .Field("Frame", &FriendScript::Frame)
      .Field("NewMessageCountObj", &FriendScript::NewMessageCountObj)
      .Field("NewMessageCountText", &FriendScript::NewMessageCountText)
      .Field("Toogle", &FriendScript::Toogle)
      .Field("InviteButton", &FriendScript::InviteButton)
      .Field("ALREADY_IN_THE_PARTY", &FriendScript::ALREADY_IN_THE_PARTY)
      .Method("SetPrivateMessage", &FriendScript::SetPrivateMessage)
      .Method("ApproveFriends", &FriendScript::ApproveFriends)
      .Method("DeleteFriend", &FriendScript::DeleteFriend)
      .Method("InviteFriend", &FriendScript::InviteFriend)
      .Method("AddToFriend", &FriendScript::AddToFriend);
}

// Hides the other panels in the same pass, so a change of state cannot leave an old panel on
// screen.
void FriendScript::ShowOnly(const engine::Ref<engine::GameObject>& panel) {
  for (const auto* p : {&Friend, &Request, &WaitForApproval, &AnonymousPanel})
    social::Show(*p, p->get() == panel.get());
}

void FriendScript::SetOnline(bool online) {
  engine::ui::Toggle* t = Toogle.get();
  if (t == nullptr) return;
  // Set without notifying, so showing the state does not trigger the toggle's change handlers.
  t->SetIsOnWithoutNotify(online);
  // The lit dot is its own object, so the state is visible to the automation driver as well.
  if (engine::ui::Graphic* lit = t->graphic.get()) lit->gameObject().SetActive(online);
}

void FriendScript::SetUp(const Ptr<VelmoraCharacter>& character,
                         const Ptr<velmora::Friend>& state) {
  if (!character) return;
  // Compares with the previous character, so it must run before Character is replaced. Offline to
  // online moves the row to the top, and so does a new row that is already online; online to
  // online keeps its place.
  if ((!Character || !Character->online) && character->online)
    transform().SetAsFirstSibling();  // friends coming online rise
  social::SetPlayerText(Name, character->name.value_or(""));
  Character = character;
  // Without a friendship state the person is only a private chat partner.
  if (!state) {
    ShowOnly(AnonymousPanel);
    engine::log::Info("Add new window");
    return;
  }
  if (state->accepted) {
    ShowOnly(Friend);
    SetOnline(character->online);
  } else if (state->waitForMyApproval) {
    // The request waits for this player's answer, so the panel for incoming requests is shown;
    // otherwise the other side has yet to reply.
    ShowOnly(Request);
  } else {
    ShowOnly(WaitForApproval);
  }
}

// Acts only when what is shown disagrees with the data. An online friend without a party gets the
// button, a friend in a party gets the label, and one who goes offline loses the button.
void FriendScript::Update() {
  if (!Character) return;
  const bool inParty = Character->partyId.has_value();
  if (!inParty && Character->online && !social::Shown(InviteButton)) {
    social::Show(InviteButton, true);
    social::Show(ALREADY_IN_THE_PARTY, false);
  } else if (inParty && !social::Shown(ALREADY_IN_THE_PARTY)) {
    social::Show(InviteButton, false);
    social::Show(ALREADY_IN_THE_PARTY, true);
  } else if (!Character->online && social::Shown(InviteButton)) {
    social::Show(InviteButton, false);
  }
}

void FriendScript::CountNewMessage() {
  ++NewMessageCount;
  social::Show(NewMessageCountObj, true);
  social::SetText(NewMessageCountText, std::to_string(NewMessageCount));
}

void FriendScript::SetPrivateMessage() {
  // The unread counter is reset even if the chat cannot be opened.
  social::Show(NewMessageCountObj, false);
  NewMessageCount = 0;
  Chat* owner = chat.get();
  if (owner == nullptr || !Character) return;
  owner->TurnOffFrame();
  // Comes after TurnOffFrame, so this row's frame ends up shown.
  social::Show(Frame, true);
  owner->SetPrivateMessage(Character->accountId.value_or(""));
}

void FriendScript::ApproveFriends(bool accept) {
  if (!Character) return;
  if (APIManager* api = APIManager::Find())
    StartCoroutine(api->ApproveFriend(Character->accountId.value_or(""), accept, [](bool) {}));
  // The row changes at once without waiting for the answer: accepting turns it into a friend,
  // refusing removes it.
  if (accept) {
    ShowOnly(Friend);
    SetOnline(Character->online);
  } else {
    engine::Object::Destroy(gameObject());
  }
}

void FriendScript::DeleteFriend() {
  Chat* owner = chat.get();
  ConfirmationWindow* window = owner ? owner->ConfirmationWindow.get() : nullptr;
  if (window == nullptr || !Character) return;
  // Type 1 asks about deletion; passing this row lets the window destroy it once the deletion
  // succeeds.
  window->SetConfirmType(1, Character->accountId.value_or(""), this);
  window->Open();
}

void FriendScript::InviteFriend() {
  Chat* owner = chat.get();
  ConfirmationWindow* window = owner ? owner->ConfirmationWindow.get() : nullptr;
  if (window == nullptr || !Character) return;
  // Type 2 asks about the invitation; on success the window calls SetInParty on this row.
  window->SetConfirmType(2, Character->accountId.value_or(""), this);
  window->Open();
}

void FriendScript::AddToFriend() {
  APIManager* api = APIManager::Find();
  if (api == nullptr || !Character) return;
  StartCoroutine(api->AddFriend(Character->accountId.value_or(""), [this](bool) {
    if (Chat* owner = chat.get()) owner->GetFriends();
  }));
}

void FriendScript::SetInParty() {
  // Marked until the next friend list brings the realm's own party id.
  if (Character && !Character->partyId) Character->partyId = std::string();
  social::Show(InviteButton, false);
  social::Show(ALREADY_IN_THE_PARTY, true);
}

}  // namespace velmora
