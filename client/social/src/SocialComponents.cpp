/*
 * Registers the component types of the chat, friends, party and mail screens with the engine's
 * component registry, all through one function.
 */
#include "client/social/SocialComponents.h"

#include "client/social/Chat.h"
#include "client/social/ChatContext.h"
#include "client/social/ChatMessageCount.h"
#include "client/social/ChatMessageScript.h"
#include "client/social/ConfirmationWindow.h"
#include "client/social/EmaiButton.h"
#include "client/social/EmaiItem.h"
#include "client/social/EmailScript.h"
#include "client/social/FriendScript.h"
#include "client/social/GetUnreadedEmailCount.h"
#include "client/social/NewFriend.h"
#include "client/social/PartyInviteUI.h"
#include "client/social/PartyMembersScript.h"
#include "engine/core/Registry.h"

namespace velmora {

// Nothing registers by itself: the types become known to the registry only when this function is
// called. A new social component needs its own line here and its header included above. There is
// no guard against a second call, so what a repeat does is up to the registry.
void RegisterSocialComponents() {
  engine::ComponentRegistry::Register<Chat>();
  engine::ComponentRegistry::Register<ChatMessageScript>();
  engine::ComponentRegistry::Register<ChatContext>();
  engine::ComponentRegistry::Register<ChatMessageCount>();
  engine::ComponentRegistry::Register<FriendScript>();
  engine::ComponentRegistry::Register<NewFriend>();
  engine::ComponentRegistry::Register<ConfirmationWindow>();
  engine::ComponentRegistry::Register<PartyInviteUI>();
  engine::ComponentRegistry::Register<PartyMembersScript>();
  engine::ComponentRegistry::Register<EmailScript>();
  engine::ComponentRegistry::Register<EmaiButton>();
  engine::ComponentRegistry::Register<EmaiItem>();
  engine::ComponentRegistry::Register<GetUnreadedEmailCount>();
}

}  // namespace velmora
