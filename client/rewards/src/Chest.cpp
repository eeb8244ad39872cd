/*
 * Runs one reward chest: its key count, its free timer, and opening it with keys, with crystals or
 * for free. SetUp supplies the event, and UpdateInfo derives the progress bar and the choice of
 * button from that event and the hero's consumables. Update switches a timed chest between waiting
 * and free as the clock passes timeToReward. Submit and Buy both go through Open, which sends the
 * request; the reply comes back to Handleresponse, which shows the rewards, restarts the timer and
 * notifies the ChestController.
 */
#include "client/rewards/Chest.h"

#include "UiBits.h"
#include "client/net/APIManager.h"
#include "client/core/AdvertisingService.h"
#include "client/rewards/ChestController.h"
#include "client/rewards/ChestRewards.h"
#include "client/rewards/RewardRules.h"
#include "client/state/GameState.h"
#include "engine/core/Registry.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/DeviceClock.h"

namespace velmora {

void Chest::Reflect(engine::TypeBuilder& t) {
  t.Field("QualityType", &Chest::QualityType)
      .Field("CountBar", &Chest::CountBar)
      .Field("CountText", &Chest::CountText)
      .Field("OpenButton", &Chest::OpenButton)
      .Field("OpenButtonCrystals", &Chest::OpenButtonCrystals)
      .Field("FreeIcon", &Chest::FreeIcon)
      .Field("Timer", &Chest::Timer)
      .Field("SysMessage", &Chest::SysMessage)
      .Field("RewardWindow", &Chest::RewardWindow);
  t.Method("Submit", &Chest::Submit).Method("Buy", &Chest::Buy);
}

bool Chest::Timed() const {
  // Only these two qualities have a free timer; for the others Update never sets isFree.
  return QualityType == velmora::QualityType::NORMAL || QualityType == velmora::QualityType::MAGIC;
}

std::string Chest::Key() const {
  // The quality's name is part of the stored key, so renaming an enum value would lose the timers
  // already saved on devices.
  return "Chest_" + std::string(EnumName(QualityType));
}

void Chest::OnEnable() {
  if (Timed()) rewards::Show(Timer, true);
  const std::string stored = engine::PlayerPrefs::GetString(Key());
  const auto at = rewards::ReadMoment(stored);
  // Without a readable stored moment the wait starts in full from now, so a first showing does not
  // make the chest free at once.
  if (!at) {
    SetNewTime();
    engine::log::Info("TIME: SetNewTime");
    return;
  }
  timeToReward = *at;
  engine::log::Info("TIME: {}", (timeToReward - services::DeviceClock::Now()) / 60);
}

void Chest::SetNewTime() {
  const std::int64_t now = services::DeviceClock::Now();
  if (QualityType == velmora::QualityType::NORMAL) timeToReward = now + 8 * 3600;
  if (QualityType == velmora::QualityType::MAGIC) timeToReward = now + 24 * 3600;
  engine::PlayerPrefs::SetString(Key(), rewards::StoreMoment(timeToReward));
}

void Chest::Update() {
  if (Timed()) {
    const std::int64_t span = timeToReward - services::DeviceClock::Now();
    // A span of 60 seconds still shows the timer, while 59 seconds makes the chest free. This fits
    // a label that counts in whole minutes.
    if (span >= 60) {  // under a minute left counts as run out
      if (isFree) {
        // Reached once after a free chest gets a new wait. isFree must be cleared before
        // UpdateInfo, which would otherwise keep the open button shown.
        isFree = false;
        rewards::Show(Timer, true);
        rewards::SetChildText(OpenButton, "Open");
        rewards::Show(FreeIcon, false);
        UpdateInfo();
      }
      if (engine::GameObject* timer = Timer.get())
        if (auto* t = timer->GetComponentInChildren<engine::ui::Text>(true))
          t->text = rewards::ChestTimerText(span);
    } else if (!(isFree && rewards::Shown(OpenButton))) {
      // Runs when the chest turns free, and again if something has hidden the open button since;
      // otherwise the branch is skipped each frame.
      rewards::Show(Timer, false);
      rewards::Show(OpenButtonCrystals, false);
      rewards::Show(OpenButton, true);
      rewards::SetChildText(OpenButton, "Free");
      rewards::Show(FreeIcon, true);
      isFree = true;
    }
  }
  const auto& hero = state::MainController::character;
  // hash holds the address of the consumables list that was last counted. A list at another
  // address means the hero's data was replaced, so the count is taken again.
  if (Event && hero && hero->consumablesItems &&
      reinterpret_cast<std::uintptr_t>(&*hero->consumablesItems) != hash)
    UpdateInfo();
}

void Chest::SetUp(const Ptr<PlayerGameEvent>& e) {
  Event = e;
  UpdateInfo();
}

void Chest::UpdateInfo() {
  const GameEvent* def = Event ? Event->gameEvent.get() : nullptr;
  const int need = def ? def->conditionCount : 0;
  int count = 0;
  const auto& hero = state::MainController::character;
  if (hero && hero->consumablesItems) {
    hash = reinterpret_cast<std::uintptr_t>(&*hero->consumablesItems);
    for (const auto& c : *hero->consumablesItems)
      if (c && c->consumablesBase && def && def->consumables &&
          c->consumablesBase->id == def->consumables->id)
        count = c->count;
  }
  if (engine::ui::Slider* bar = CountBar.get()) {
    bar->maxValue = float(need);
    bar->value = float(count);
  }
  // The need > 0 test keeps a chest without an event, which counts 0 of 0, from looking ready.
  // With 3 of 5 keys and no free opening, the crystals button shows the event's cost instead.
  const bool open = (need > 0 && count >= need) || isFree;
  rewards::Show(OpenButton, open);
  rewards::Show(OpenButtonCrystals, !open);
  if (!open && def) rewards::SetChildText(OpenButtonCrystals, std::to_string(def->cost));
  rewards::SetText(CountText, std::to_string(count) + " / " + std::to_string(need));
}

void Chest::Open(bool free, bool buy) {
  APIManager* api = APIManager::Find();
  // One request at a time: a second press does nothing until the running one is done.
  if (!Event || api == nullptr || !pending_.isDone()) return;
  try {
    // The reply may arrive after the chest is destroyed; the reference then yields null and the
    // reply is dropped.
    engine::Ref<Chest> self(this);
    pending_ = StartCoroutine(
        api->OpenChest(Event->id, free, buy, [self](List<Ptr<Reward>> won, bool bought) {
          if (Chest* me = self.get()) me->Handleresponse(won, bought);
        }));
  } catch (const std::exception& e) {
    engine::CrashLog::SetCustomKey("ChestScript", e.what());
    engine::CrashLog::RecordException(e);
  }
}

void Chest::Submit() {
  Open(isFree, false);
}

void Chest::Buy() {
  if (!Event || !Event->gameEvent) return;
  const auto& hero = state::MainController::character;
  // Having exactly the cost is enough: 50 crystals buy a chest that costs 50. A missing hero gets
  // the same message as too few crystals.
  if (!hero || hero->crystals < Event->gameEvent->cost) {
    rewards::SetText(SysMessage, "Not enough crystals");
    if (engine::ui::Text* t = SysMessage.get()) t->gameObject().SetActive(true);
    return;
  }
  Open(false, true);
}

void Chest::Handleresponse(const List<Ptr<Reward>>& won, bool bought) {
  // Taken when the reply arrives, before the window and the listeners of opened run.
  const bool wasFree = isFree;
  rewards::Show(RewardWindow, true);
  if (engine::GameObject* w = RewardWindow.get())
    if (auto* window = w->GetComponentInChildren<ChestRewards>(true))
      window->SetUp(QualityType, won);
  SetNewTime();
  UpdateInfo();
  // A chest placed outside a ChestController still opens and shows its rewards; only the signal is
  // skipped.
  if (auto* controller = gameObject().GetComponentInAncestors<ChestController>())
    controller->opened.Emit(QualityType, won);
  // The video follows a free opening only, not one that the reply reports as bought.
  if (wasFree && !bought) AdvertisingService::ShowRewardedVideo(0);
}

}  // namespace velmora
