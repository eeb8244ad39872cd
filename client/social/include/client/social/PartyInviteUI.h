#pragma once
// PartyInviteUI: the window of an invitation to a party, shown by the real-time session on any
// screen; the answer goes to the realm, the membership comes back as a party update. Main
// thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class PartyInviteUI : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Message;
  Ptr<PartyInvite> Ivite;

  void SetIvite(const Ptr<PartyInvite>& invite);
  void Accept();
  void Decline();

  void Awake() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void Answer(bool accept);
};

}  // namespace velmora
