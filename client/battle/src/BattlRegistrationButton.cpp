/*
 * Drives the button that signs the hero up for a battle, with extra work for a boss. Start and the
 * Poll coroutine call Ask, whose answer lands in SetRegistrationCountText and refreshes the count,
 * the respawn bar and the isReady and CanStartBattleBoss flags. RegOnBattle and Update act on
 * those flags later, so a press is judged by the last answer rather than by a fresh one. The
 * sign-up state itself is isReqOnBattle on the shared hero record. CloseStartBattle is a separate
 * helper that hides its own object after a delay.
 */
#include "client/battle/BattlRegistrationButton.h"

#include "client/core/MainController.h"
#include "client/net/APIManager.h"
#include "client/world/GlobalLocationInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"

namespace velmora {

namespace {

// Seconds between two questions about the boss registration.
constexpr float kPollEvery = 2.f;

void Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->SetActive(on);
}

}  // namespace

void BattlRegistrationButton::Reflect(engine::TypeBuilder& t) {
  t.Field("LocationInfoWindow", &BattlRegistrationButton::LocationInfoWindow)
      .Field("_normalSprite", &BattlRegistrationButton::_normalSprite)
      .Field("_inRegSprite", &BattlRegistrationButton::_inRegSprite)
      .Field("ButtonNPCObj", &BattlRegistrationButton::ButtonNPCObj)
      .Field("CountOfRegistration", &BattlRegistrationButton::CountOfRegistration)
      .Field("RespawnTime", &BattlRegistrationButton::RespawnTime)
      .Field("RespawnTimeSlider", &BattlRegistrationButton::RespawnTimeSlider)
      .Field("NotReadyButton", &BattlRegistrationButton::NotReadyButton)
      .Field("isReady", &BattlRegistrationButton::isReady)
      .Field("StartBattleWindow", &BattlRegistrationButton::StartBattleWindow);
  t.Method("RegOnBattle", &BattlRegistrationButton::RegOnBattle)
      .Method("UpdateSprite", &BattlRegistrationButton::UpdateSprite);
}

bool BattlRegistrationButton::IsBoss() const {
  // The object's name decides the role: under another name the button neither polls nor swaps its
  // sprites.
  return gameObject().name() == "RegOnBoss";
}

std::int64_t BattlRegistrationButton::LocationId() const {
  engine::GameObject* window = LocationInfoWindow.get();
  // Zero stands for no known location, and Ask then sends nothing.
  if (window == nullptr) return 0;
  const auto* info = window->GetComponent<GlobalLocationInfo>();
  return info ? info->_locationId : 0;
}

void BattlRegistrationButton::Ask() {
  APIManager* api = APIManager::Find();
  const std::int64_t location = LocationId();
  if (api == nullptr || location == 0) return;
  StartCoroutine(api->GetOnBossRegistration(
      [this](Ptr<BattleRegRepoResponse> r) { SetRegistrationCountText(r); }, true, location));
}

void BattlRegistrationButton::Start() {
  if (!IsBoss()) return;
  Ask();
  const auto& hero = MainController::character;
  const bool registered = hero && hero->isReqOnBattle;
  Show(_inRegSprite, registered);
  Show(_normalSprite, !registered);
  Show(ButtonNPCObj, !registered);
}

void BattlRegistrationButton::OnEnable() {
  // Poll ends once the button is hidden, so each enabling has to start it again.
  if (IsBoss()) StartCoroutine(Poll());
}

engine::Routine BattlRegistrationButton::Poll() {
  while (gameObject().activeInHierarchy()) {
    Ask();
    co_await engine::WaitForSeconds{kPollEvery};
  }
}

std::string BattlRegistrationButton::RespawnText(bool ready, int minutes) {
  // 45 gives "45 min ", 135 gives "2 H / 15 min ", and zero or less reads "Ready" whatever the
  // flag says.
  if (ready || minutes <= 0) return "Ready";
  if (minutes < 60) return std::to_string(minutes) + " min ";
  return std::to_string(minutes / 60) + " H / " + std::to_string(minutes % 60) + " min ";
}

void BattlRegistrationButton::SetRegistrationCountText(const Ptr<BattleRegRepoResponse>& r) {
  if (!r || !r->bossNpc) return;
  CanStartBattleBoss = r->currentRegistrations == r->requiredRegistrations;
  if (auto* t = CountOfRegistration.get())
    t->text =
        std::to_string(r->currentRegistrations) + " / " + std::to_string(r->requiredRegistrations);
  engine::ui::Slider* slider = RespawnTimeSlider.get();
  if (slider != nullptr) {
    slider->SetMaxValue(static_cast<float>(r->bossNpc->respawnPeriod));
    // The bar fills as the wait runs down: with a period of 60 and 45 left it stands at 15.
    slider->SetValue(static_cast<float>(r->bossNpc->respawnPeriod - r->respawnTime));
  }
  CanBattle(r->finished);
  // The bar is also filled when no time is left, which agrees with RespawnText, where zero minutes
  // reads "Ready" too.
  const bool ready = isReady || r->respawnTime <= 0;
  if (auto* t = RespawnTime.get()) t->text = RespawnText(isReady, r->respawnTime);
  if (ready && slider != nullptr) slider->SetValue(slider->maxValue);
}

void BattlRegistrationButton::CanBattle(bool finished) {
  isReady = !finished;
  Show(NotReadyButton, finished);
}

void BattlRegistrationButton::Update() {
  engine::GameObject* window = StartBattleWindow.get();
  if (window != nullptr && !window->activeSelf() && CanStartBattleBoss) window->SetActive(true);
}

void BattlRegistrationButton::RegOnBattle(const std::string& type) {
  APIManager* api = APIManager::Find();
  if (api == nullptr) {
    engine::log::Error("No server operations component is open; the registration is not sent.");
    return;
  }
  const auto& hero = MainController::character;
  // For a hero already signed up the press cancels, whatever type was passed.
  if (hero && hero->isReqOnBattle) {
    StartCoroutine(api->CancelBattleRegistration());
    return;
  }
  const auto kind = EnumFromName<NpcType>(type);
  if (!kind) {
    engine::log::Error("Parse: Can't convert {} to enum, please check the spell.", type);
    return;
  }
  if (*kind == NpcType::BOSS) {
    // A boss registration waits for isReady; the other kinds are sent at once.
    if (isReady) StartCoroutine(api->RegistrationWithNPC(true, LocationId()));
  } else {
    StartCoroutine(api->RegistrationWithNPC(false, LocationId()));
  }
}

void BattlRegistrationButton::UpdateSprite() {
  if (!IsBoss() || !isReady) return;
  const auto& hero = MainController::character;
  if (!hero) return;
  const bool was = hero->isReqOnBattle;
  Show(_normalSprite, was);
  Show(ButtonNPCObj, was);
  Show(_inRegSprite, !was);
  // RegOnBattle reads this same flag, so for one press it has to run first; after the flip the
  // press would count as a cancellation.
  hero->isReqOnBattle = !was;
}

void CloseStartBattle::Reflect(engine::TypeBuilder&) {}

void CloseStartBattle::OnEnable() {
  StartCoroutine(CloseLater());
}

engine::Routine CloseStartBattle::CloseLater() {
  co_await engine::WaitForSeconds{kShownFor};
  gameObject().SetActive(false);
}

}  // namespace velmora
