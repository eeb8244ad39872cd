#pragma once
// NewFriend: the result of a player search, with the found hero's skin, name, level, rating and
// class and a button to ask them to be friends. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class Chat;

class NewFriend : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Foundet;
  engine::Ref<engine::GameObject> NotFoundet;
  engine::Ref<engine::GameObject> Skin;
  engine::Ref<engine::ui::Text> Name;
  engine::Ref<engine::ui::Text> Level;
  engine::Ref<engine::ui::Text> ArenaRating;
  engine::Ref<engine::ui::Text> CharacterClass;
  engine::Ref<engine::GameObject> AddButton;
  engine::Ref<engine::GameObject> FindFrienindow;
  engine::Ref<Chat> chat;
  Ptr<VelmoraCharacter> Character;

  void Setup(const Ptr<VelmoraCharacter>& character);
  void AddToFriend();
  void Close();
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
