/*
 * Turns shared chat state and the realm's answers into chat lines, friend entries and party
 * entries. Pushed lines enter ChatMessages through the handler connected in Start; Update moves
 * them into prevChatMessages and on to initMessage, which picks the container by channel. A loaded
 * history replaces prevChatMessages and is drawn through the same initMessage.
 * currentFriendAccountId decides which private lines are drawn, so it must be set before
 * messagesContentFriends is refilled. Friends are fetched again on a timer, while the party list
 * is compared with MainController::Party on each Update.
 */
#include "client/social/Chat.h"

#include <algorithm>

#include "client/core/MainController.h"
#include "client/net/APIManager.h"
#include "client/net/WebsoketManager.h"
#include "client/social/ChatContext.h"
#include "client/social/ChatMessageCount.h"
#include "client/social/ChatMessageScript.h"
#include "client/social/ConfirmationWindow.h"
#include "client/social/FriendScript.h"
#include "client/social/NewFriend.h"
#include "client/social/PartyMembersScript.h"
#include "client/social/SocialUi.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "services/SystemLanguage.h"

namespace velmora {

std::string ChatLanguage() {
  // Without a language the platform can name, the chat speaks English.
  std::string name = services::SystemLanguageName();
  return name.empty() || name == "Unknown" ? "English" : name;
}

// The strings are the names used through reflection and are separate from the C++ identifiers:
// renaming a member does not rename its string, so the odd spellings have to stay in step with
// whatever refers to them.
void Chat::Reflect(engine::TypeBuilder& t) {
  t.Field("messagesContentGeneral", &Chat::messagesContentGeneral)
      .Field("messagesContentLocal", &Chat::messagesContentLocal)
      .Field("messagesContentFriends", &Chat::messagesContentFriends)
      .Field("messagesContentParty", &Chat::messagesContentParty)
      .Field("messagePrefab", &Chat::messagePrefab)
      .Field("ScrollMsg", &Chat::ScrollMsg)
      .Field("PrivateTab", &Chat::PrivateTab)
      .Field("ImputFieldText", &Chat::ImputFieldText)
      .Field("LocalLanguage", &Chat::LocalLanguage)
      .Field("ContextChat", &Chat::ContextChat)
      .Field("ConfirmationWindow", &Chat::ConfirmationWindow)
      .Field("friendlistContent", &Chat::friendlistContent)
      .Field("friendPrefab", &Chat::friendPrefab)
      .Field("ImputFieldTextSearch", &Chat::ImputFieldTextSearch)
      .Field("NewFriendWindow", &Chat::NewFriendWindow)
      .Field("partylistContent", &Chat::partylistContent)
      .Field("partyPrefab", &Chat::partyPrefab)
      .Method("SelectedChat", &Chat::SelectedChat)
      .Method("SendMessage", &Chat::SendMessage)
      .Method("TurnOffFrame", &Chat::TurnOffFrame)
      .Method("FindFriend", &Chat::FindFriend)
      .Method("ClearFriend", &Chat::ClearFriend)
      .Method("GetFriends", &Chat::GetFriends);
}

// Gives "" both without a hero and for a hero without an account id, so callers compare plain
// strings.
std::string Chat::MyAccount() const {
  const auto& hero = MainController::character;
  return hero ? hero->accountId.value_or("") : "";
}

bool Chat::Mine(const ChatMessage& m) const {
  const std::string me = MyAccount();
  // The empty check matters: without an account, a message with no sender would compare "" with ""
  // and count as one's own.
  return !me.empty() && m.characterFrom.value_or("") == me;
}

void Chat::Start() {
  social::SetText(LocalLanguage, ChatLanguage());
  if (auto* ws = WebsoketManager::Find())
    ws->events.chatMessage.Connect(*this, [](const Ptr<ChatMessage>& m) {
      // The handler only queues. Drawing is left to Update, and null messages are dropped before
      // they reach the queue.
      if (m) ChatMessages.push_back(m);
    });
}

void Chat::OnEnable() {
  if (APIManager* api = APIManager::Find())
    StartCoroutine(
        api->GetLastChatMsg([this](List<Ptr<ChatMessage>> list) { initMessages(list); }));
  // refreshing_ keeps a second refresh loop from starting when the screen is shown again while the
  // first is still running.
  if (!refreshing_) StartCoroutine(UpdateFriendInfo());
  if (auto* counter = engine::GameObject::FindObjectOfType<ChatMessageCount>()) counter->Hide();
}

// Runs on every Update, so a change of Type is enough to switch channels; no other method has to
// show or hide the containers.
void Chat::ShowChannel() {
  const std::pair<ChatType, const engine::Ref<engine::GameObject>*> channels[] = {
      {ChatType::GENERAL, &messagesContentGeneral},
      {ChatType::LOCAL, &messagesContentLocal},
      {ChatType::PRIVATE, &messagesContentFriends},
      {ChatType::PARTY, &messagesContentParty}};
  for (const auto& [type, container] : channels) {
    social::Show(*container, type == Type);
    if (type != Type) continue;
    engine::ui::ScrollRect* scroll = ScrollMsg.get();
    engine::GameObject* shown = container->get();
    // The scroll content is assigned only when it differs, so the same value is not set again on
    // each frame.
    if (scroll && shown)
      if (auto* rect = shown->GetComponent<engine::RectTransform>();
          rect && scroll->content.get() != rect)
        scroll->content = rect;
  }
}

void Chat::Update() {
  ShowChannel();
  DrawQueued();
  KeepPartyList();
  // Lines still in the party container after the party is gone belong to the party that was left.
  // Once they are cleared the child count should fall to zero and this stops firing.
  if (!MainController::Party && social::ChildCount(messagesContentParty) > 0) DropPartyChannel();
}

void Chat::DrawQueued() {
  if (ChatMessages.empty()) return;
  Ptr<ChatMessage> m = ChatMessages.front();
  ChatMessages.pop_front();
  if (!m) return;
  // Stored before drawing, because a private line outside the open conversation is not put in a
  // container now; SetPrivateMessage finds it here when that conversation is opened.
  prevChatMessages.push_back(m);
  engine::log::Info("Chat message of type {}", EnumName(m->chatType));
  const std::string from = m->characterFrom.value_or("");
  // With no conversation open the right side is "", so a private line from any known sender goes
  // to the badge. With A open, a line from B moves B's entry to the top and raises its count,
  // while a line from A does neither.
  if (m->chatType == ChatType::PRIVATE && from != currentFriendAccountId.value_or("")) {
    engine::log::Info("Init Private");
    if (engine::GameObject* list = friendlistContent.get())
      for (engine::GameObject* child : list->childObjects())
        if (auto* entry = child ? child->GetComponent<FriendScript>() : nullptr;
            entry && entry->Character && entry->Character->accountId.value_or("") == from) {
          child->transform().SetAsFirstSibling();
          entry->CountNewMessage();
        }
  }
  initMessage(m);
  AutoScroll();
}

void Chat::DropPartyChannel() {
  ClearAllMessage(messagesContentParty);
  // The history must lose the party lines too, or the next AddedMsg over the same history would
  // draw them again.
  std::erase_if(prevChatMessages,
                [](const Ptr<ChatMessage>& m) { return m && m->chatType == ChatType::PARTY; });
}

void Chat::initMessages(const List<Ptr<ChatMessage>>& list) {
  // An empty or missing history leaves the drawn lines and prevChatMessages as they are.
  if (!list || list->empty()) return;
  // The containers are emptied first because AddedMsg draws the whole history, which would
  // otherwise appear twice.
  for (const auto* c : {&messagesContentGeneral, &messagesContentLocal, &messagesContentFriends,
                        &messagesContentParty})
    if (social::ChildCount(*c) > 0) ClearAllMessage(*c);
  prevChatMessages = *list;
  AddedMsg();
}

void Chat::AddedMsg() {
  for (const auto& m : prevChatMessages) initMessage(m);
  AutoScroll();
}

void Chat::AutoScroll() {
  if (engine::ui::ScrollRect* s = ScrollMsg.get()) s->SetNormalizedPosition({0, 0});
}

bool Chat::IsFriend(const std::string& accountId) const {
  if (!FrienList) return false;
  // Only the account id is compared, so a listed request that is not yet accepted counts as well.
  return std::any_of(FrienList->begin(), FrienList->end(), [&](const Ptr<Friend>& f) {
    return f && f->friendAccountId.value_or("") == accountId;
  });
}

// Draws one message and returns its script, or null when the message is null, its type is not
// handled or no line could be made. It does not touch prevChatMessages, so callers may loop over
// the history while calling it.
ChatMessageScript* Chat::initMessage(const Ptr<ChatMessage>& message) {
  if (!message) return nullptr;
  engine::log::Info("Message: {} {}", message->message.value_or(""), EnumName(message->chatType));
  engine::Ref<engine::GameObject> container;
  const std::string from = message->characterFrom.value_or("");
  const std::string to = message->characterTo.value_or("");
  switch (message->chatType) {
    case ChatType::GENERAL:
      container = messagesContentGeneral;
      break;
    case ChatType::LOCAL:
      container = messagesContentLocal;
      break;
    case ChatType::PARTY:
      container = messagesContentParty;
      break;
    case ChatType::PRIVATE: {
      const std::string me = MyAccount();
      const std::string open = currentFriendAccountId.value_or("");
      // Both directions of the open conversation match: with A open, A to me and me to A are
      // drawn, while B to me leaves the container empty.
      if (currentFriendAccountId && ((from == open && to == me) || (from == me && to == open)))
        container = messagesContentFriends;
      // Waits for the friend list, since before it arrives every sender would look like a
      // stranger. The panel check keeps a second line from the same stranger from adding a second
      // entry.
      if (FrienList && from != me && !IsFriend(from) && FindFriendPanel(from) == nullptr) {
        auto stranger = std::make_shared<VelmoraCharacter>();
        stranger->accountId = from;
        stranger->name = message->characterName;
        InitPrivatAnonymousChat(stranger);
      }
      break;
    }
    default:
      return nullptr;
  }
  engine::GameObject* line = social::NewEntry(messagePrefab, container);
  if (line == nullptr) return nullptr;
  auto* script = line->GetComponent<ChatMessageScript>();
  if (script) script->SetUp(message);
  return script;
}

void Chat::SelectedChat(engine::GameObject& tab) {
  auto* toggle = tab.GetComponent<engine::ui::Toggle>();
  // A toggle being switched off is ignored; only the newly selected tab may set Type.
  if (toggle == nullptr || !toggle->isOn) return;
  // The tab object's name must equal a ChatType name; any other name leaves Type unchanged.
  if (auto type = EnumFromName<ChatType>(tab.name())) Type = *type;
  if (Type != ChatType::PRIVATE) {
    // Only the frames are hidden here. currentFriendAccountId is kept, so returning to the private
    // tab continues the same conversation.
    TurnOffFrame();
    return;
  }
  engine::log::Info("Friend list entries: {}", social::ChildCount(friendlistContent));
  const std::string me = MyAccount();
  if (!currentFriendAccountId) {
    // Searches from the newest message back for someone to open. If the history ends with A to me,
    // then me to B, the last one has me as sender, so B is opened. A message with me at both ends
    // is passed over.
    for (auto it = prevChatMessages.rbegin(); it != prevChatMessages.rend(); ++it) {
      const auto& m = *it;
      if (!m || m->chatType != ChatType::PRIVATE) continue;
      const std::string from = m->characterFrom.value_or("");
      const std::string to = m->characterTo.value_or("");
      if (from != me) {
        SetPrivateMessage(from);
        break;
      }
      if (to != me) {
        SetPrivateMessage(to);
        break;
      }
    }
  }
  if (engine::GameObject* list = friendlistContent.get())
    for (engine::GameObject* child : list->childObjects())
      if (auto* entry = child ? child->GetComponent<FriendScript>() : nullptr) {
        const bool open = entry->Character && currentFriendAccountId &&
                          entry->Character->accountId.value_or("") == *currentFriendAccountId;
        social::Show(entry->Frame, open);
      }
}

void Chat::SetPrivateMessage(const std::string& accountId) {
  // Set before the tab is switched on, so that a SelectedChat call caused by the toggle finds a
  // conversation already chosen and does not search for one. initMessage below also relies on it
  // to accept the lines.
  currentFriendAccountId = accountId;
  if (engine::ui::Toggle* tab = PrivateTab.get()) tab->SetIsOn(true);
  ClearAllMessage(messagesContentFriends);
  engine::log::Info("Chat history: {} messages", prevChatMessages.size());
  if (!prevChatMessages.empty()) {
    const std::string me = MyAccount();
    // Collects both directions in history order, so the redrawn conversation keeps the order of
    // prevChatMessages.
    std::vector<Ptr<ChatMessage>> between;
    for (const auto& m : prevChatMessages) {
      if (!m || m->chatType != ChatType::PRIVATE) continue;
      const std::string from = m->characterFrom.value_or("");
      const std::string to = m->characterTo.value_or("");
      if ((from == me && to == accountId) || (from == accountId && to == me)) between.push_back(m);
    }
    engine::log::Info("Private messages with {}: {}", accountId, between.size());
    for (const auto& m : between) initMessage(m);
  }
  AutoScroll();
}

void Chat::TurnOffFrame() {
  if (engine::GameObject* list = friendlistContent.get())
    for (engine::GameObject* child : list->childObjects())
      if (auto* entry = child ? child->GetComponent<FriendScript>() : nullptr)
        social::Show(entry->Frame, false);
}

void Chat::SendMessage() {
  engine::ui::InputField* input = ImputFieldText.get();
  const auto& hero = MainController::character;
  // Nothing is sent for empty text, without a hero or while chatBan is set; the typed text stays
  // in the field.
  if (input == nullptr || input->text.empty() || !hero || hero->chatBan) return;
  // A private line needs a receiver, and none is known until a conversation has been opened.
  if (Type == ChatType::PRIVATE && !currentFriendAccountId) return;
  ChatMessage m;
  m.message = input->text;
  m.characterName = hero->name;
  m.characterFrom = hero->accountId;
  m.chatType = Type;
  m.avatarId = std::to_string(hero->avatarId);
  m.level = std::to_string(hero->lvl);
  m.language = ChatLanguage();
  // General and local share the receiver "ALL" and differ by chatType; a party line also carries
  // the hero's partyId when there is one.
  switch (Type) {
    case ChatType::GENERAL:
    case ChatType::LOCAL:
      m.characterTo = "ALL";
      break;
    case ChatType::PRIVATE:
      m.characterTo = currentFriendAccountId;
      break;
    case ChatType::PARTY:
      m.characterTo = "PARTY";
      if (hero->partyId) m.partyId = hero->partyId;
      break;
    default:
      break;
  }
  // Emptied without waiting for the realm's answer; m already holds its own copy of the text.
  input->SetText("");
  if (APIManager* api = APIManager::Find()) StartCoroutine(api->SendChatMessage(m));
}

void Chat::ClearAllMessage(const engine::Ref<engine::GameObject>& container) {
  social::ClearChildren(container);
}

// ---- the friend list ----

void Chat::GetFriends() {
  if (APIManager* api = APIManager::Find())
    StartCoroutine(api->GetFriends([this](Ptr<GetFriendResponse> r) { HandleGetFriends(r); }));
}

// Asks at once, then every 10 seconds while the object is active. The flag is set before the first
// wait and cleared on leaving the loop, which lets a later OnEnable start a new one.
engine::Routine Chat::UpdateFriendInfo() {
  refreshing_ = true;
  while (gameObject().activeInHierarchy()) {
    GetFriends();
    co_await engine::WaitForSeconds{10};
  }
  refreshing_ = false;
}

FriendScript* Chat::NewFriendEntry() {
  engine::GameObject* o = social::NewEntry(friendPrefab, friendlistContent);
  if (o == nullptr) return nullptr;
  auto* entry = o->GetComponent<FriendScript>();
  // The link back to this screen is set here, so each entry has it before its SetUp runs.
  if (entry) entry->chat = this;
  return entry;
}

void Chat::HandleGetFriends(const Ptr<GetFriendResponse>& response) {
  // A failed or empty answer changes nothing: the previous FrienList and its entries stay.
  if (!response || response->code != Code::SUCCESS || !response->friends ||
      response->friends->empty())
    return;
  engine::log::Info("HandleGetFriends");
  FrienList = response->friends;
  for (const auto& f : *response->friends) {
    if (!f) continue;
    const std::string id = f->friendAccountId.value_or("");
    Ptr<VelmoraCharacter> character;
    if (response->characters)
      for (const auto& c : *response->characters)
        if (c && c->accountId.value_or("") == id) {
          character = c;
          break;
        }
    if (!character) continue;  // a friend the realm sent no details of is left out
    // An existing entry is set up again instead of duplicated. This also turns a stranger's entry
    // into a friend's once the account appears in the answer. Entries are not removed here.
    FriendScript* entry = FindFriendPanel(id);
    if (entry == nullptr) entry = NewFriendEntry();
    if (entry) entry->SetUp(character, f);
  }
}

FriendScript* Chat::FindFriendPanel(const std::string& accountId) {
  engine::GameObject* list = friendlistContent.get();
  if (list == nullptr) return nullptr;
  for (engine::GameObject* child : list->childObjects()) {
    // Destroyed children can stay in the list for a while, for instance just after ClearFriend.
    // Returning one would hand the caller an entry about to vanish.
    if (child == nullptr || child->isDestroying()) continue;
    auto* entry = child->GetComponent<FriendScript>();
    if (entry && entry->Character && entry->Character->accountId.value_or("") == accountId)
      return entry;
  }
  return nullptr;
}

FriendScript* Chat::InitPrivatAnonymousChat(const Ptr<VelmoraCharacter>& character) {
  FriendScript* entry = NewFriendEntry();
  if (entry == nullptr) return nullptr;
  // The null friend state marks an entry with no friendship behind it.
  entry->SetUp(character, nullptr);
  entry->transform().SetAsFirstSibling();
  return entry;
}

void Chat::InitPrivatAnonymousChatAndOpen(const Ptr<VelmoraCharacter>& character) {
  if (!character) return;
  // Reuses the entry of someone already listed, friend or not, so opening a conversation twice
  // adds nothing.
  FriendScript* entry = FindFriendPanel(character->accountId.value_or(""));
  if (entry == nullptr) entry = InitPrivatAnonymousChat(character);
  if (entry) entry->SetPrivateMessage();
}

void Chat::FindFriend() {
  engine::ui::InputField* search = ImputFieldTextSearch.get();
  if (search == nullptr || search->text.empty()) return;
  if (APIManager* api = APIManager::Find())
    StartCoroutine(
        api->FindPlayer([this](Ptr<VelmoraCharacter> c) { HandleFriendSearch(c); }, search->text));
}

void Chat::HandleFriendSearch(const Ptr<VelmoraCharacter>& character) {
  NewFriend* window = NewFriendWindow.get();
  if (window == nullptr) return;
  // The window is activated before Setup fills it, and the result is passed on as received, null
  // included.
  window->gameObject().SetActive(true);
  window->chat = this;
  window->Setup(character);
}

void Chat::ClearFriend() {
  // FrienList is kept, so strangers can still be told from friends; the next successful refresh
  // makes the friends' entries again.
  social::ClearChildren(friendlistContent);
}

// ---- the party list ----

void Chat::KeepPartyList() {
  const auto& party = MainController::Party;
  if (!party) {
    if (social::ChildCount(partylistContent) > 0) {
      social::ClearChildren(partylistContent);
      PartyMembers.clear();
    }
    return;
  }
  const std::string leader = party->leaderId.value_or("");
  // First pass: known members are refreshed in place and new ones get an entry. With A and B in
  // the party and B and C in PartyMembers, B is updated and A is added; C is left to the second
  // pass.
  if (party->partyMembers)
    for (const auto& [id, participant] : *party->partyMembers) {
      if (!participant) continue;
      auto it = PartyMembers.find(id);
      if (it != PartyMembers.end()) {
        if (engine::GameObject* o = it->second.get())
          if (auto* entry = o->GetComponent<PartyMembersScript>())
            entry->SetUp(id, *participant, leader);
        continue;
      }
      engine::GameObject* o = social::NewEntry(partyPrefab, partylistContent);
      if (o == nullptr) continue;
      if (auto* entry = o->GetComponent<PartyMembersScript>())
        entry->SetUp(id, *participant, leader);
      PartyMembers[id] = o;
    }
  // Second pass: drops those who left, C in that example, and also members whose object is gone,
  // which the next frame's first pass creates again. erase returns the next iterator, so the loop
  // advances itself only when it keeps an entry.
  for (auto it = PartyMembers.begin(); it != PartyMembers.end();) {
    const bool member = party->partyMembers && party->partyMembers->Find(it->first) != nullptr;
    engine::GameObject* o = it->second.get();
    if (!member && o != nullptr) engine::Object::Destroy(*o);
    if (!member || o == nullptr)
      it = PartyMembers.erase(it);
    else
      ++it;
  }
}

}  // namespace velmora
