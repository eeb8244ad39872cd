/*
 * Runs the window that buys premium days. BuyPrem encrypts the account id, sends it with the
 * chosen Days and clears the choice; the reply goes to updatePremDate, which closes the window on
 * success or shows a message and leaves it open. Enabling the window again restores the
 * confirmation text.
 */
#include "client/rewards/PremiumController.h"

#include "UiBits.h"
#include "client/net/APIManager.h"
#include "client/net/Crypto.h"
#include "client/state/Configuration.h"
#include "client/state/GameState.h"
#include "engine/core/Registry.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"

namespace velmora {

namespace {
constexpr const char* kConfirm = "Do you confirm your purchase?";
}

void PremiumController::Reflect(engine::TypeBuilder& t) {
  t.Field("Days", &PremiumController::Days).Field("Text", &PremiumController::Text);
  t.Method("SetDays", &PremiumController::SetDays)
      .Method("BuyPrem", &PremiumController::BuyPrem)
      .Method("updatePremDate", &PremiumController::updatePremDate);
}

void PremiumController::OnEnable() {
  rewards::SetText(Text, kConfirm);
}
void PremiumController::Start() {
  rewards::SetText(Text, kConfirm);
}

void PremiumController::BuyPrem() {
  if (!pending_.isDone()) return;
  APIManager* api = APIManager::Find();
  if (api == nullptr) {
    engine::log::Error("No request component (APIManager) is open; premium was not bought.");
    return;
  }
  const std::string accountId = state::FireAuth::id.value_or("");
  PremiumAccountReq req;
  try {
    req = PremiumAccountReq(Crypto::Encrypt(accountId, Configuration::pass), Days);
  } catch (const CryptoError& e) {
    // Returning here leaves Days and pending_ unchanged, so the player can try again with the same
    // choice.
    engine::log::Error("The premium request could not be sealed: {}", e.what());
    return;
  }
  engine::Ref<PremiumController> self(this);
  pending_ = StartCoroutine(api->SavePremium(
      [self](bool bought) {
        if (PremiumController* me = self.get()) me->updatePremDate(bought);
      },
      req));
  // Must come after the request is built, since that reads Days. PremiumDuration then finds no
  // matching duration and removes its mark.
  Days = 0;
  // Logged when the request starts, whatever its result turns out to be.
  engine::Analytics::LogEvent("BuyPrem");
}

void PremiumController::updatePremDate(bool bought) {
  if (!bought) {
    rewards::SetText(Text, "Not enough crystals");
    return;
  }
  rewards::SetText(Text, "Succses");
  gameObject().SetActive(false);
}

}  // namespace velmora
