/*
 * Shows the result of a player search and lets the player send a friend request. Setup switches
 * between the found and not found views and fills in the details; AddToFriend then uses the
 * character it stored.
 */
#include "client/social/NewFriend.h"

#include "client/core/MainController.h"
#include "client/net/APIManager.h"
#include "client/presentation/AssetsStorage.h"
#include "client/social/Chat.h"
#include "client/social/SocialUi.h"
#include "engine/core/Registry.h"

namespace velmora {

void NewFriend::Reflect(engine::TypeBuilder& t) {
  t.Field("Foundet", &NewFriend::Foundet)
      .Field("NotFoundet", &NewFriend::NotFoundet)
      .Field("Skin", &NewFriend::Skin)
      .Field("Name", &NewFriend::Name)
      .Field("Level", &NewFriend::Level)
      .Field("ArenaRating", &NewFriend::ArenaRating)
      .Field("CharacterClass", &NewFriend::CharacterClass)
      .Field("AddButton", &NewFriend::AddButton)
      .Field("FindFrienindow", &NewFriend::FindFrienindow)
      .Field("chat", &NewFriend::chat)
      .Method("AddToFriend", &NewFriend::AddToFriend)
      .Method("Close", &NewFriend::Close);
}

void NewFriend::Setup(const Ptr<VelmoraCharacter>& character) {
  // Stored even when null, so after a failed search AddToFriend has no one to act on and returns.
  Character = character;
  if (!character) {
    social::Show(NotFoundet, true);
    social::Show(Foundet, false);
    return;
  }
  social::Show(Foundet, true);
  social::Show(NotFoundet, false);
  if (engine::GameObject* anchor = Skin.get()) {
    // Removes the skin of the previous result; if no new one can be made, the place stays empty.
    social::ClearChildren(Skin);
    if (engine::GameObject* skin =
            AssetsStorage::GetSkin(character->avatarId, &anchor->transform())) {
      skin->transform().SetParent(&anchor->transform());
      skin->transform().SetLocalPosition({0, 0, 0});
    }
  }
  social::SetPlayerText(Name, character->name.value_or(""));
  social::SetText(Level, "Level: " + std::to_string(character->lvl));
  social::SetText(ArenaRating, "Rating: " + std::to_string(character->arenaRating));
  // Branch 0 means no class chosen yet. A branch without a known name leaves the label as it was.
  if (character->skillsBranch == 0)
    social::SetText(CharacterClass, "Unselected");
  else if (const std::string name = social::ClassName(character->skillsBranch); !name.empty())
    social::SetText(CharacterClass, name);
  const auto& me = MainController::character;
  // Hides the button when the result is the player's own character, judged by name. With no own
  // character loaded, the button is shown.
  social::Show(AddButton, !(me && me->name == character->name));
}

void NewFriend::AddToFriend() {
  APIManager* api = APIManager::Find();
  if (api == nullptr || !Character) return;
  StartCoroutine(api->AddFriend(Character->accountId.value_or(""), [this](bool) {
    // Runs for either result: the friend list is refreshed and the search window closes.
    if (Chat* owner = chat.get()) owner->GetFriends();
    social::Show(FindFrienindow, false);
  }));
}

void NewFriend::Close() {
  social::Show(FindFrienindow, false);
}

}  // namespace velmora
