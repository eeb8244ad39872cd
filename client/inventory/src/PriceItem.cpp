/*
 * Stores the price of one item view as label text and parses it on request. Setting a price also
 * hides the price object, so a caller who wants it visible must show it afterwards. At start an
 * empty label receives the default price.
 */
#include "client/inventory/PriceItem.h"

#include <charconv>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace velmora {

int PriceItem::GetPrice() const {
  if (!priceText) return 0;
  const std::string& s = priceText->text;
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Text that is not a number to its end counts as 0, so "15 g" has no price.
  return ec == std::errc() && end == s.data() + s.size() ? value : 0;
}

void PriceItem::SetPrice(int n) {
  if (priceText) priceText->text = std::to_string(n);
  ShowPrice(false);
}

void PriceItem::ShowPrice(bool on) {
  if (priceObject) priceObject->SetActive(on);
}

bool PriceItem::IsActivePrice() const {
  return gameObject().activeSelf();
}

void PriceItem::Start() {
  if (priceText && priceText->text.empty()) priceText->text = std::to_string(defaultPrice);
}

void PriceItem::Reflect(engine::TypeBuilder& t) {
  t.Field("defaultPrice", &PriceItem::defaultPrice)
      .Field("priceObject", &PriceItem::priceObject)
      .Field("priceText", &PriceItem::priceText)
      .Field("price_buy", &PriceItem::price_buy)
      .Field("price_sell", &PriceItem::price_sell);
}

}  // namespace velmora
