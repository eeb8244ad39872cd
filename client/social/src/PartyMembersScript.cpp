/*
 * Fills one row of the party list and sends the requests behind its two buttons. SetUp stores the
 * participant's id and picks the button to show; RemoveParticipan later sends that stored id, so
 * SetUp has to run first. Both requests run as coroutines on this component, and the row or the
 * shared party value changes only when the callback reports success.
 */
#include "client/social/PartyMembersScript.h"

#include "client/core/MainController.h"
#include "client/net/APIManager.h"
#include "client/social/SocialUi.h"
#include "engine/core/Registry.h"

namespace velmora {

void PartyMembersScript::Reflect(engine::TypeBuilder& t) {
  t.Field("Name", &PartyMembersScript::Name)
      .Field("Level", &PartyMembersScript::Level)
      .Field("Class", &PartyMembersScript::Class)
      .Field("Accepted", &PartyMembersScript::Accepted)
      .Field("PartyLeaderImage", &PartyMembersScript::PartyLeaderImage)
      .Field("Leave", &PartyMembersScript::Leave)
      .Field("Remove", &PartyMembersScript::Remove)
      .Method("RemoveParticipan", &PartyMembersScript::RemoveParticipan)
      .Method("LeaveParty", &PartyMembersScript::LeaveParty);
}

std::string PartyMembersScript::GetClass(int branch) {
  return social::ClassName(branch);
}

void PartyMembersScript::SetUp(const std::string& id, const PartyParticipant& participant,
                               const std::string& leaderId) {
  ParticipantId = id;
  social::SetPlayerText(Name, participant.name.value_or(""));
  social::SetText(Level, "LEVEL: " + std::to_string(participant.lvl));
  social::SetText(Class, "CLASS: " + GetClass(participant.branch));
  // Set without notifying, so showing the participant's state does not fire the toggle's own
  // change listeners.
  if (engine::ui::Toggle* t = Accepted.get(); t && t->isOn != participant.accepted)
    t->SetIsOnWithoutNotify(participant.accepted);
  social::Show(PartyLeaderImage, id == leaderId);
  const auto& me = MainController::character;
  const std::string mine = me ? me->accountId.value_or("") : "";
  // The player's own row is tested first, so a leader gets Leave, not Remove, on their own row.
  if (id == mine) {
    social::Show(Leave, true);
    social::Show(Remove, false);
  } else if (mine == leaderId) {
    social::Show(Leave, false);
    social::Show(Remove, true);
  }
}

void PartyMembersScript::RemoveParticipan() {
  if (APIManager* api = APIManager::Find())
    StartCoroutine(api->RemoveFromParty(
        [this](bool removed) {
          // Only this row goes; MainController::Party is left as it is.
          if (removed) engine::Object::Destroy(gameObject());
        },
        ParticipantId));
}

void PartyMembersScript::LeaveParty() {
  if (APIManager* api = APIManager::Find())
    StartCoroutine(api->LeaveParty([](bool left) {
      if (left) MainController::Party = nullptr;
    }));
}

}  // namespace velmora
