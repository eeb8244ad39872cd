#pragma once
// The price of an item view: its label's text read as an integer (0 when unreadable).
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace velmora {

class PriceItem : public engine::Component {
 public:
  int defaultPrice = 0;
  engine::Ref<engine::GameObject> priceObject;
  engine::Ref<engine::ui::Text> priceText;
  int price_buy = 0;
  int price_sell = 0;

  int GetPrice() const;
  void SetPrice(int n);
  void ShowPrice(bool on);
  bool IsActivePrice() const;

  void Start() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
