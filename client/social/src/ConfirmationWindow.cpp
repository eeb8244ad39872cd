/*
 * Asks the player to confirm deleting a friend or inviting someone to the party, then sends the
 * request. Callers use SetConfirmType first and Open second; Confirm picks the request by type,
 * and the matching answer method updates the friend row and closes the window.
 */
#include "client/social/ConfirmationWindow.h"

#include "client/core/MainController.h"
#include "client/core/SystemMessage.h"
#include "client/net/APIManager.h"
#include "client/social/FriendScript.h"
#include "client/social/SocialUi.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace velmora {

void ConfirmationWindow::Reflect(engine::TypeBuilder& t) {
  t.Field("ConfirmType", &ConfirmationWindow::ConfirmType)
      .Field("Message", &ConfirmationWindow::Message)
      .Field("SystemMessage", &ConfirmationWindow::SystemMessage)
      .Method("Confirm", &ConfirmationWindow::Confirm)
      .Method("Decline", &ConfirmationWindow::Decline);
}

// Type 1 deletes and type 2 invites; another value leaves the old question on screen. The entry
// may be null when the request does not come from a friend row.
void ConfirmationWindow::SetConfirmType(int type, const std::string& accountId,
                                        FriendScript* entry) {
  ConfirmType = type;
  _accountId = accountId;
  friendEntry = entry;
  if (type == 1) social::SetText(Message, "Do you want to delete friend ?");
  if (type == 2) social::SetText(Message, "Do you want to invite friend to party ?");
}

void ConfirmationWindow::Open() {
  gameObject().SetActive(true);
}

void ConfirmationWindow::OnEnable() {
  StartCoroutine(Grow());
}

// Scales from 0.8 towards 1 over 0.15. With frames of 0.06 the steps are 0.8, 0.88 and 0.96, then
// the loop ends, so the last line is needed to land exactly on 1.
engine::Routine ConfirmationWindow::Grow() {
  for (float t = 0; t < 0.15f; t += engine::Time::deltaTime()) {
    const float s = 0.8f + 0.2f * (t / 0.15f);
    transform().SetLocalScale({s, s, 1});
    co_await engine::NextFrame{};
  }
  transform().SetLocalScale({1, 1, 1});
}

void ConfirmationWindow::Confirm() {
  APIManager* api = APIManager::Find();
  if (api != nullptr) {
    if (ConfirmType == 1)
      StartCoroutine(api->DeleteFriend(_accountId, [this](bool ok) { DeleteAnswer(ok); }));
    else if (ConfirmType == 2)
      StartCoroutine(api->AddToParty(
          [this](Ptr<Party> p) { InviteAnswer(p); }, _accountId,
          MainController::PlayerPosition ? *MainController::PlayerPosition : WorldPosition{}));
  }
  // With the type back at 0, a second press while the answer is pending sends nothing.
  _accountId.clear();
  ConfirmType = 0;
}

void ConfirmationWindow::DeleteAnswer(bool deleted) {
  // The entry is read before Close, which clears friendEntry.
  if (FriendScript* entry = friendEntry.get(); deleted && entry)
    engine::Object::Destroy(entry->gameObject());
  Close();
}

void ConfirmationWindow::InviteAnswer(const Ptr<Party>& party) {
  // Only a party that carries an id counts as success; any other answer closes the window and
  // shows the message.
  if (party && party->partyId) {
    MainController::Party = party;
    if (FriendScript* entry = friendEntry.get()) entry->SetInParty();
    Close();
    return;
  }
  Close();
  // The type needs its namespace because the member SystemMessage hides it.
  if (velmora::SystemMessage* box = SystemMessage.get()) {
    box->gameObject().SetActive(true);
    box->ShowMessage("Already in the party");
  }
}

void ConfirmationWindow::Close() {
  friendEntry = nullptr;
  gameObject().SetActive(false);
}

void ConfirmationWindow::Decline() {
  ConfirmType = 0;
  _accountId.clear();
  Close();
}

}  // namespace velmora
