#pragma once
// BattlRegistrationButton: a battle registration button of a hunting location's window. The
// instance whose object is named "RegOnBoss" handles the location's boss: it polls the boss's
// registration state every 2 seconds while shown (players registered and required, respawn
// countdown) and offers the start-battle window once enough players wait; the other instances
// register for a plain monster. Pressing while registered cancels the registration. After a
// successful registration the battle arrives as a pushed record and opens by itself.
// Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class BattlRegistrationButton : public engine::Component {
 public:
  using ObjectRef = engine::Ref<engine::GameObject>;

  ObjectRef LocationInfoWindow;
  ObjectRef _normalSprite, _inRegSprite;
  ObjectRef ButtonNPCObj;
  engine::Ref<engine::ui::Text> CountOfRegistration;
  engine::Ref<engine::ui::Text> RespawnTime;
  engine::Ref<engine::ui::Slider> RespawnTimeSlider;
  ObjectRef NotReadyButton;
  bool isReady = true;
  ObjectRef StartBattleWindow;
  bool CanStartBattleBoss = false;

  // Bound to the button: "BOT" or "BOSS".
  void RegOnBattle(const std::string& type);
  void UpdateSprite();
  void SetRegistrationCountText(const Ptr<BattleRegRepoResponse>& response);
  void CanBattle(bool finished);

  bool IsBoss() const;
  std::int64_t LocationId() const;

  void Start() override;
  void OnEnable() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

  // "Ready", "59 min ", "1 H / 15 min ".
  static std::string RespawnText(bool ready, int respawnMinutes);

 private:
  engine::Routine Poll();
  void Ask();
};

// CloseStartBattle: hides its window 10 seconds after each time it is shown.
class CloseStartBattle : public engine::Component {
 public:
  static constexpr float kShownFor = 10.f;
  void OnEnable() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Routine CloseLater();
};

}  // namespace velmora
