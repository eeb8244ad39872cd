#pragma once
// PartyMembersScript: one entry of the party list: name, level, class, joined or not, the
// leader's crown, and leave (own entry) or remove (the leader, on others). Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "protocol/Records.h"

namespace velmora {

class PartyMembersScript : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Name;
  engine::Ref<engine::ui::Text> Level;
  engine::Ref<engine::ui::Text> Class;
  engine::Ref<engine::ui::Toggle> Accepted;
  engine::Ref<engine::GameObject> PartyLeaderImage;
  engine::Ref<engine::GameObject> Leave;
  engine::Ref<engine::GameObject> Remove;
  std::string ParticipantId;

  void SetUp(const std::string& id, const PartyParticipant& participant,
             const std::string& leaderId);
  void RemoveParticipan();
  void LeaveParty();
  static std::string GetClass(int branch);
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
