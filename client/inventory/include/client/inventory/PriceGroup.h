#pragma once
// A panel's cash: its label read as an integer, rewritten from the hero's gold when read. A panel
// without a cash label has 2147483647 and cannot receive cash.
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace velmora {

class PriceGroup : public engine::Component {
 public:
  static constexpr int kNoCashLabel = 2147483647;
  engine::Ref<engine::ui::Text> cashText;
  float sellModifier = 1;

  int GetCash();
  void SetCash(int n);
  void AddCash(int n);
  bool SpendCash(int n);
  void ShowPrices(bool on);
  bool IsActivePrice() const;
  void UpdatePrices() {}

  void Start() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
