/*
 * Runs an item's cooldown and draws it as a shrinking mask with the seconds left. The time is kept
 * on the item, but the coroutine belongs to one shared runner object, so it does not depend on the
 * item's own object to drive it. A generation number on the item lets a restart retire the
 * countdown before it.
 */
#include "client/inventory/CooldownItem.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace velmora {

// The share still to wait: a cooldown of 10 with 4 left gives 1 - 6 / 10 = 0.4. The guard avoids
// dividing by zero.
float CooldownItem::MaskFill(float cooldown, float timeLeft) {
  if (cooldown <= 0) return 0;
  return 1 - (cooldown - timeLeft) / cooldown;
}

// Rounds up, so 2.3 shows 3. The small subtraction absorbs float error: 3.00005 shows 3, not 4.
int CooldownItem::SecondsLeft(float timeLeft) {
  return timeLeft > 0 ? static_cast<int>(std::ceil(timeLeft - 1e-4f)) : 0;
}

// Resumes a cooldown when the view starts with time already left.
void CooldownItem::Start() {
  if (timeLeft > 0) {
    ShowCountdown();
    CooldownRunner::Get().Run(*this);
  }
}

void CooldownItem::StartCooldown() {
  timeLeft = cooldown;
  if (timeLeft <= 0) return;
  ShowCountdown();
  CooldownRunner::Get().Run(*this);
}

void CooldownItem::StopCooldown() {
  timeLeft = 0;
  running_ = false;
  if (cooldownMask) cooldownMask->gameObject().SetActive(false);
  if (cooldownText) cooldownText->gameObject().SetActive(false);
}

void CooldownItem::ShowCountdown() {
  if (cooldownMask) {
    cooldownMask->gameObject().SetActive(true);
    cooldownMask->color = cooldownColor;
    cooldownMask->fillAmount = MaskFill(cooldown, timeLeft);
  }
  if (cooldownText) {
    cooldownText->gameObject().SetActive(true);
    cooldownText->text = std::to_string(SecondsLeft(timeLeft));
  }
}

void CooldownItem::Reflect(engine::TypeBuilder& t) {
  t.Field("cooldown", &CooldownItem::cooldown)
      .Field("cooldownColor", &CooldownItem::cooldownColor)
      .Field("cooldownMask", &CooldownItem::cooldownMask)
      .Field("cooldownText", &CooldownItem::cooldownText)
      .Field("timeLeft", &CooldownItem::timeLeft);
  t.Method("StartCooldown", &CooldownItem::StartCooldown)
      .Method("StopCooldown", &CooldownItem::StopCooldown);
}

CooldownRunner& CooldownRunner::Get() {
  if (engine::GameObject* found = engine::GameObject::Find("CooldownRunner"))
    if (auto* runner = found->GetComponent<CooldownRunner>()) return *runner;
  auto& holder = engine::GameObject::Create("CooldownRunner");
  return holder.AddComponent<CooldownRunner>();
}

void CooldownRunner::Run(CooldownItem& item) {
  item.running_ = true;
  // Raising the generation makes an older countdown stop at its next check; two running together
  // would subtract each frame's time twice.
  StartCoroutine(Countdown(engine::Ref<CooldownItem>(item), ++item.generation_));
}

engine::Routine CooldownRunner::Countdown(engine::Ref<CooldownItem> item, int generation) {
  const auto mine = [&item, generation] {
    return item && item->running_ && item->generation_ == generation;
  };
  while (mine() && item->timeLeft > 0) {
    co_await engine::WaitForEndOfFrame{};
    // Checked again because the item may have been destroyed, stopped or restarted during the
    // wait.
    if (!mine()) co_return;
    item->timeLeft -= engine::Time::deltaTime();
    if (item->timeLeft > 0) item->ShowCountdown();
  }
  if (mine()) item->StopCooldown();
}

void CooldownRunner::Reflect(engine::TypeBuilder&) {}

}  // namespace velmora
