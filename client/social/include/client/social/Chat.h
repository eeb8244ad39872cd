#pragma once
// Chat: the chat screen with its four channels (general, local in the device language, the open
// private conversation, the party), the friend list that doubles as the list of private
// conversations, and the party list. The history is loaded from the realm each time the screen
// is shown; pushed lines are queued (state::Chat::ChatMessages) and drawn one per frame. Sending
// never draws the line: it shows once the realm delivers it back. Main thread only.
#include <map>
#include <optional>
#include <string>

#include "client/state/GameState.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "protocol/Records.h"

namespace velmora {

class ChatContext;
class ChatMessageScript;
class ConfirmationWindow;
class FriendScript;
class NewFriend;

class Chat : public engine::Component, public state::Chat {
 public:
  engine::Ref<engine::GameObject> messagesContentGeneral;
  engine::Ref<engine::GameObject> messagesContentLocal;
  engine::Ref<engine::GameObject> messagesContentFriends;
  engine::Ref<engine::GameObject> messagesContentParty;
  engine::Ref<engine::GameObject> messagePrefab;
  engine::Ref<engine::ui::ScrollRect> ScrollMsg;

  ChatType Type = ChatType::GENERAL;
  engine::Ref<engine::ui::Toggle> PrivateTab;
  std::optional<std::string> currentFriendAccountId;

  engine::Ref<engine::ui::InputField> ImputFieldText;
  engine::Ref<engine::ui::Text> LocalLanguage;
  engine::Ref<ChatContext> ContextChat;
  engine::Ref<velmora::ConfirmationWindow> ConfirmationWindow;

  engine::Ref<engine::GameObject> friendlistContent;
  engine::Ref<engine::GameObject> friendPrefab;
  List<Ptr<Friend>> FrienList;
  engine::Ref<engine::ui::InputField> ImputFieldTextSearch;
  engine::Ref<NewFriend> NewFriendWindow;
  engine::Ref<engine::GameObject> partylistContent;
  engine::Ref<engine::GameObject> partyPrefab;
  std::map<std::string, engine::Ref<engine::GameObject>> PartyMembers;

  void Start() override;
  void OnEnable() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

  void initMessages(const List<Ptr<ChatMessage>>& list);
  ChatMessageScript* initMessage(const Ptr<ChatMessage>& message);
  void AddedMsg();
  void AutoScroll();
  void SelectedChat(engine::GameObject& tab);
  void SetPrivateMessage(const std::string& accountId);
  void TurnOffFrame();
  void SendMessage();
  void ClearAllMessage(const engine::Ref<engine::GameObject>& container);

  // Friends (the friend list and the search).
  void GetFriends();
  void HandleGetFriends(const Ptr<GetFriendResponse>& response);
  engine::Routine UpdateFriendInfo();
  FriendScript* FindFriendPanel(const std::string& accountId);
  FriendScript* InitPrivatAnonymousChat(const Ptr<VelmoraCharacter>& character);
  void InitPrivatAnonymousChatAndOpen(const Ptr<VelmoraCharacter>& character);
  void FindFriend();
  void HandleFriendSearch(const Ptr<VelmoraCharacter>& character);
  void ClearFriend();

 private:
  void DrawQueued();
  // Shows the container of the selected channel and scrolls it.
  void ShowChannel();
  void KeepPartyList();
  void DropPartyChannel();
  bool IsFriend(const std::string& accountId) const;
  bool Mine(const ChatMessage& m) const;
  std::string MyAccount() const;
  FriendScript* NewFriendEntry();
  bool refreshing_ = false;
};

// The device language as the chat names it (English names, "English" when unknown).
std::string ChatLanguage();

}  // namespace velmora
