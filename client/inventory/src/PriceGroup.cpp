/*
 * Keeps a cash amount as text in a label and switches the price tags of the item views below its
 * object. Reads parse the label, after copying the hero's gold into it when there is a hero;
 * adding and spending go through that read and write the new total back as text. The hero's own
 * count is not written here.
 */
#include "client/inventory/PriceGroup.h"

#include <charconv>
#include <string>

#include "client/inventory/PriceItem.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace velmora {

int PriceGroup::GetCash() {
  if (!cashText) return kNoCashLabel;
  if (const auto& hero = state::MainController::character)
    cashText->text = std::to_string(hero->goldCount);
  const std::string& s = cashText->text;
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text must be a number in int range: "120" gives 120, while "120g" gives 0.
  return ec == std::errc() && end == s.data() + s.size() ? value : 0;
}

void PriceGroup::SetCash(int n) {
  if (cashText) cashText->text = std::to_string(n);
}

void PriceGroup::AddCash(int n) {
  if (cashText) SetCash(GetCash() + n);
}

bool PriceGroup::SpendCash(int n) {
  const int cash = GetCash();
  // The exact balance can be spent: 50 held and 50 asked leaves 0.
  if (cash < n) return false;
  SetCash(cash - n);
  return true;
}

void PriceGroup::ShowPrices(bool on) {
  for (PriceItem* price : gameObject().GetComponentsInChildren<PriceItem>(true))
    price->ShowPrice(on);
}

bool PriceGroup::IsActivePrice() const {
  for (PriceItem* price : gameObject().GetComponentsInChildren<PriceItem>(true))
    if (price->IsActivePrice()) return true;
  return false;
}

void PriceGroup::Start() {
  if (const auto& hero = state::MainController::character; hero && cashText)
    cashText->text = std::to_string(hero->goldCount);
}

void PriceGroup::Reflect(engine::TypeBuilder& t) {
  t.Field("cashText", &PriceGroup::cashText).Field("sellModifier", &PriceGroup::sellModifier);
  t.Method("ShowPrices", &PriceGroup::ShowPrices);
}

}  // namespace velmora
