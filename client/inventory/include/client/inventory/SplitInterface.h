/*
 * Declares the window that divides one stack into two amounts, typed in fields or changed through
 * the amount methods. ShowSplitter takes the stack and its price before the amounts are edited.
 * StackGroup reaches the window through one static reference, so panels don't each hold their own.
 */
#pragma once
// The shared split window: the right side is the amount that moves, the left what stays.
#include "engine/core/Component.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace velmora {

class PriceItem;
class StackItem;

class SplitInterface : public engine::Component {
 public:
  engine::Ref<engine::ui::InputField> leftAmount;
  engine::Ref<engine::ui::InputField> rightAmount;
  engine::Ref<engine::GameObject> leftPrice;
  engine::Ref<engine::GameObject> rightPrice;
  engine::Ref<engine::ui::Text> leftPriceText;
  engine::Ref<engine::ui::Text> rightPriceText;
  // A Ref rather than a raw pointer, because a stack whose count falls to 0 removes its view.
  engine::Ref<StackItem> stackItem;
  engine::Ref<PriceItem> priceItem;

  void ShowSplitter(StackItem* item, PriceItem* price);
  void SetRightAmount(int n);
  void SetLeftAmount(int n);
  void IncreaseAmount(int n);
  void DecreaseAmount(int n);
  void SetMaxAmount();
  void SetMinAmount();
  void OnLeftAmountUpdate();
  void OnRightAmountUpdate();
  void SplitComplete();
  int GetLeftAmount() const;
  int GetRightAmount() const;

  static void Reflect(engine::TypeBuilder& t);

 private:
  void Apply(int right);
};

}  // namespace velmora
