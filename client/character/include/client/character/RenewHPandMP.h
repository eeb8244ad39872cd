#pragma once
// RenewHPandMP: restoring full health and mana for the crystals the realm quotes. The question
// window shows the price; without enough crystals its yes button opens the crystal shop instead.
// Main thread only.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace velmora {

class RenewHPandMP : public engine::Component {
 public:
  engine::Ref<engine::GameObject> AskWindow;
  engine::Ref<engine::ui::Text> AskText;  // the question window's rich-text label
  engine::Ref<engine::GameObject> Shop;
  std::int32_t TotalCost = 0;

  void GetRenewCost();
  void SetRenewCost(std::int32_t cost);
  void Renew();
  void IsSuccess(bool success);

  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
