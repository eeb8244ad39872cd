#pragma once
// ChatContext: the popup about a line's author, with add-friend, private-message and
// invite-to-party actions. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "protocol/Records.h"

namespace velmora {

class Chat;

class ChatContext : public engine::Component {
 public:
  Ptr<VelmoraCharacter> Character;
  engine::Ref<engine::GameObject> ButtonParty;
  engine::Ref<engine::GameObject> TextAlreadyInParty;
  engine::Ref<Chat> chat;

  void Setup(const Ptr<VelmoraCharacter>& character);
  void AddToFriend();
  void SendPrivate();
  void InviteFriend();
  void Close();

  void Update() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
