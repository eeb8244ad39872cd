#pragma once
// The hero's looks: the portrait grid (AvatarManager on "Controller", one SetAvatar per portrait
// button) unlocked by hero level and chosen over the socket, and the skin carousel
// (SnapScrollScript on "SkinContent", one AvatarPanel per skin) with requirements, prices,
// buying and applying; the carousel pages by drag, wheel, its arrows, the Left and Right keys,
// and follows the keyboard's focus to the page of the focused button. The realm decides every
// change and pushes the new hero. Main thread only.
#include <string>
#include <vector>

#include "client/character/SnapScroollBase.h"
#include "client/core/SystemMessage.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

// The skin's level, stat and class requirements against the hero (nothing without a hero).
bool CheckReq(const Avatar& avatar, const VelmoraCharacter* hero);

class AvatarManager : public engine::Component {
 public:
  engine::Ref<engine::GameObject> avatarsWindows, content;
  engine::Ref<engine::ui::Image> curentAvatar;
  engine::Ref<engine::GameObject> avatarButton;  // the portrait button template
  engine::SpriteRef lockImage;                   // scene key "lo\u0441kImage"
  int avatrascout = 13;                          // portrait slots plus one

  void Start() override;
  void Update() override;
  void OnOffAvatarsWindows();
  // The realm's UPDATE_AVATAR push; the portrait follows the hero record by itself.
  void UpdateAvatar() {}
  static void Reflect(engine::TypeBuilder& t);

 private:
  int shown_ = -1;
};

class SetAvatar : public engine::Component {
 public:
  void setAvatar();
  static void Reflect(engine::TypeBuilder& t);
};

class AvatarPanel : public engine::Component {
 public:
  Ptr<velmora::Avatar> avatar;  // scene key "Avatar" is not serialized
  engine::Ref<engine::ui::Text> AvatarName, skinClass, lvl, req_strength, req_agility,
      req_intuition, req_wisdom, req_vitality, req_intelligence, AvatarPrice;
  engine::Ref<engine::ui::Image> AvatarSprite;
  engine::Ref<engine::GameObject> ApplayButton, BuyAvatarButton, GoldIcon, CrystalIcon;
  engine::Ref<SystemMessage> SystemMsgWindow;
  engine::Ref<engine::GameObject> Close;  // the carousel's close button

  void Show(const Ptr<velmora::Avatar>& a, bool owned);
  void SetAvatarInfo(const velmora::Avatar& a);
  void ResetColor();
  void Applay();
  void BuyAvatar();
  void Update() override;
  void OnDisable() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void Say(const char* text);
};

// The skin carousel: one AvatarPanel page per skin the realm lists (the page template holds the
// panel), its largest page scale 1.8.
class SnapScrollScript : public SnapScroollBase {
 public:
  engine::Ref<SystemMessage> SystemMsgWindow;
  engine::Ref<engine::GameObject> Close;
  std::vector<int> availableAvatars;

  // Asks the realm for the owned skins, then for every skin, and makes a page of each.
  void Start() override;
  void SetUpAvatars(const List<Ptr<velmora::Avatar>>& avatars);
  static void Reflect(engine::TypeBuilder& t);

 protected:
  float LargestScale() const override { return 1.8f; }
};

}  // namespace velmora
