#include "client/social/PartyInviteUI.h"

#include "client/core/MainController.h"
#include "client/net/APIManager.h"
#include "client/net/WebsoketManager.h"
#include "client/social/SocialUi.h"
#include "engine/core/Registry.h"

namespace velmora {

void PartyInviteUI::Reflect(engine::TypeBuilder& t) {
  t.Field("Message", &PartyInviteUI::Message)
      .Method("Accept", &PartyInviteUI::Accept)
      .Method("Decline", &PartyInviteUI::Decline);
}

// The window is shown by the session right before it publishes the invitation, so the listener
// is set when the window first wakes.
void PartyInviteUI::Awake() {
  if (auto* ws = WebsoketManager::Find())
    ws->events.partyInvite.Connect(*this, [this](const Ptr<PartyInvite>& i) { SetIvite(i); });
}

void PartyInviteUI::SetIvite(const Ptr<PartyInvite>& invite) {
  Ivite = invite;
  if (invite)
    social::SetPlayerText(Message, invite->inviterName.value_or("") + " invited you to the party");
}

void PartyInviteUI::Answer(bool accept) {
  if (APIManager* api = APIManager::Find()) {
    const WorldPosition here =
        MainController::PlayerPosition ? *MainController::PlayerPosition : WorldPosition{};
    // The window hides at once; the request runs on the session's object.
    api->StartCoroutine(api->Accept(accept, here));
  }
  gameObject().SetActive(false);
}

void PartyInviteUI::Accept() {
  Answer(true);
}
void PartyInviteUI::Decline() {
  Answer(false);
}

}  // namespace velmora
