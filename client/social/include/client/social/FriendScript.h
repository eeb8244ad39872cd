#pragma once
// FriendScript: one friend-list entry (an accepted friend, a request either way, or a private
// conversation with a non-friend), with its online indicator, new-message badge and party
// invitation. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "protocol/Records.h"

namespace velmora {

class Chat;

class FriendScript : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Name;
  engine::Ref<engine::GameObject> Friend;
  engine::Ref<engine::GameObject> Request;
  engine::Ref<engine::GameObject> WaitForApproval;
  engine::Ref<engine::GameObject> AnonymousPanel;
  engine::Ref<engine::GameObject> Frame;
  engine::Ref<engine::GameObject> NewMessageCountObj;
  engine::Ref<engine::ui::Text> NewMessageCountText;
  int NewMessageCount = 0;
  engine::Ref<engine::ui::Toggle> Toogle;
  Ptr<VelmoraCharacter> Character;
  engine::Ref<engine::GameObject> InviteButton;
  engine::Ref<engine::GameObject> ALREADY_IN_THE_PARTY;
  engine::Ref<Chat> chat;

  void SetUp(const Ptr<VelmoraCharacter>& character, const Ptr<velmora::Friend>& state);
  void SetPrivateMessage();
  void ApproveFriends(bool accept);
  void DeleteFriend();
  void InviteFriend();
  void AddToFriend();
  void SetInParty();
  // The badge: one more unread line.
  void CountNewMessage();

  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void ShowOnly(const engine::Ref<engine::GameObject>& panel);
  void SetOnline(bool online);
};

}  // namespace velmora
