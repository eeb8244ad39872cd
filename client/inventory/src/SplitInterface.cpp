/*
 * Divides a stack into a left and a right amount and shows the price of both parts. ShowSplitter
 * binds the stack and the price and so comes first; after that each change of amount goes through
 * Apply, which makes the two sides add up to the current stack. Closing only deactivates the
 * window, so the right amount can still be read from its field.
 */
#include "client/inventory/SplitInterface.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "client/inventory/PriceItem.h"
#include "client/inventory/StackItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace velmora {

namespace {
// Empty text, text with other characters and numbers beyond int all count as 0.
int Number(const engine::Ref<engine::ui::InputField>& field) {
  if (!field) return 0;
  const std::string& s = field->text;
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() ? value : 0;
}
}  // namespace

void SplitInterface::ShowSplitter(StackItem* item, PriceItem* price) {
  gameObject().SetActive(true);
  // The price label is looked up only while unset, so one assigned through the reflected field is
  // kept.
  if (leftPrice && !leftPriceText)
    leftPriceText = leftPrice->GetComponentInChildren<engine::ui::Text>(true);
  if (rightPrice && !rightPriceText)
    rightPriceText = rightPrice->GetComponentInChildren<engine::ui::Text>(true);
  stackItem = item;
  priceItem = price;
  if (leftPrice) leftPrice->SetActive(price != nullptr);
  if (rightPrice) rightPrice->SetActive(price != nullptr);
  // The window opens with the whole stack on the left, so closing it at once means that nothing is
  // to be moved.
  SetRightAmount(0);
}

void SplitInterface::Apply(int right) {
  const int count = stackItem ? stackItem->GetStack() : 0;
  // For a stack of 10, a request for 14 becomes 10 right and 0 left. The inner max keeps the upper
  // bound from dropping below 0, since std::clamp needs low <= high.
  right = std::clamp(right, 0, std::max(count, 0));
  const int left = count - right;
  // The fields are set without notification, because a change handler would lead back into Apply.
  if (leftAmount) leftAmount->SetTextWithoutNotify(std::to_string(left));
  if (rightAmount) rightAmount->SetTextWithoutNotify(std::to_string(right));
  const int each = priceItem ? priceItem->GetPrice() : 0;
  if (leftPriceText) leftPriceText->text = std::to_string(left * each);
  if (rightPriceText) rightPriceText->text = std::to_string(right * each);
}

void SplitInterface::SetRightAmount(int n) {
  Apply(n);
}
void SplitInterface::SetLeftAmount(int n) {
  const int count = stackItem ? stackItem->GetStack() : 0;
  // The left amount is turned into its right counterpart: with 10 in the stack, 3 on the left
  // means Apply(7).
  Apply(count - std::clamp(n, 0, std::max(count, 0)));
}
void SplitInterface::IncreaseAmount(int n) {
  Apply(GetRightAmount() + n);
}
void SplitInterface::DecreaseAmount(int n) {
  Apply(std::max(0, GetRightAmount() - n));
}
void SplitInterface::SetMaxAmount() {
  Apply(stackItem ? stackItem->GetStack() : 0);
}
void SplitInterface::SetMinAmount() {
  Apply(0);
}
void SplitInterface::OnLeftAmountUpdate() {
  // The text is parsed, clamped and written back to both fields, so bad input corrects itself and
  // the other side follows.
  SetLeftAmount(GetLeftAmount());
}
void SplitInterface::OnRightAmountUpdate() {
  SetRightAmount(GetRightAmount());
}
void SplitInterface::SplitComplete() {
  // Going inactive is what StackGroup's coroutine waits for before it reads the right amount.
  gameObject().SetActive(false);
}
int SplitInterface::GetLeftAmount() const {
  return Number(leftAmount);
}
int SplitInterface::GetRightAmount() const {
  return Number(rightAmount);
}

void SplitInterface::Reflect(engine::TypeBuilder& t) {
  t.Field("leftAmount", &SplitInterface::leftAmount)
      .Field("rightAmount", &SplitInterface::rightAmount)
      .Field("leftPrice", &SplitInterface::leftPrice)
      .Field("rightPrice", &SplitInterface::rightPrice)
      .Field("leftPriceText", &SplitInterface::leftPriceText)
      .Field("rightPriceText", &SplitInterface::rightPriceText);
  t.Method("IncreaseAmount", &SplitInterface::IncreaseAmount)
      .Method("DecreaseAmount", &SplitInterface::DecreaseAmount)
      .Method("SetMaxAmount", &SplitInterface::SetMaxAmount)
      .Method("SetMinAmount", &SplitInterface::SetMinAmount)
      .Method("OnLeftAmountUpdate", &SplitInterface::OnLeftAmountUpdate)
      .Method("OnRightAmountUpdate", &SplitInterface::OnRightAmountUpdate)
      .Method("SplitComplete", &SplitInterface::SplitComplete);
}

}  // namespace velmora
