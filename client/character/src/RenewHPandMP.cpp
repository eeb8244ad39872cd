/*
 * Offers to restore the hero's HP and MP for crystals. GetRenewCost asks the server for the price,
 * SetRenewCost stores it in TotalCost and opens the question, and Renew then either sends the
 * order or leads to the shop. The price must have arrived before Renew is pressed, since Renew
 * compares against the stored TotalCost.
 */
#include "client/character/RenewHPandMP.h"

#include <string>

#include "base/CrashLog.h"
#include "client/core/MainController.h"
#include "client/net/APIManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace velmora {
namespace {

void SetShown(const engine::Ref<engine::GameObject>& o, bool shown) {
  if (engine::GameObject* g = o.get()) g->SetActive(shown);
}

}  // namespace

void RenewHPandMP::Reflect(engine::TypeBuilder& t) {
  t.Field("AskWindow", &RenewHPandMP::AskWindow)
      .Field("AskText", &RenewHPandMP::AskText)
      .Field("Shop", &RenewHPandMP::Shop)
      .Field("TotalCost", &RenewHPandMP::TotalCost);
  t.Method("GetRenewCost", &RenewHPandMP::GetRenewCost).Method("Renew", &RenewHPandMP::Renew);
}

void RenewHPandMP::GetRenewCost() {
  if (APIManager* api = APIManager::Find())
    StartCoroutine(api->GetRenewHPandMPCost([this](std::int32_t cost) { SetRenewCost(cost); }));
}

void RenewHPandMP::SetRenewCost(std::int32_t cost) {
  SetShown(AskWindow, true);
  TotalCost = cost;
  const auto& hero = MainController::character;
  // Having exactly the price is enough: at a cost of 50, 49 crystals give the offer to buy more
  // and 50 give the renew question. Without a hero the renew question is shown.
  const bool short_ = hero && hero->crystals < cost;
  const std::string price = std::to_string(cost);
  if (engine::ui::Text* text = AskText.get())
    text->text = short_ ? "Restore full HP and MP :" + price + " crystals\n Buy crystals?"
                        : "Restore full HP and MP : " + price + " crystals\n Renew HP and MP?";
}

void RenewHPandMP::Renew() {
  const auto& hero = MainController::character;
  if (!hero) return;
  // The crystals are compared again on the press, as the balance may have changed since the
  // question was written.
  if (hero->crystals < TotalCost) {
    SetShown(AskWindow, false);
    SetShown(Shop, true);
    return;
  }
  if (APIManager* api = APIManager::Find())
    StartCoroutine(api->RenewHPandMP([this](bool ok) { IsSuccess(ok); }));
  base::Analytics::LogEvent("RestoreHealth");
}

// On failure the window stays open with the message in place of the question, and TotalCost is
// kept for another press.
void RenewHPandMP::IsSuccess(bool success) {
  if (success) {
    SetShown(AskWindow, false);
    return;
  }
  if (engine::ui::Text* text = AskText.get()) text->text = "Renew HP an MP failed";
}

}  // namespace velmora
