/*
 * Spends the hero's free stat points and resets them for crystals. A button passes a stat's name
 * to addStat, which turns it into an UPDATE_STATS message on the socket; a reset first asks the
 * API whether the inventory is full. Start collects the tagged buttons, and Update then shows or
 * hides them each frame from the hero's remaining points.
 */
#include "client/character/AddStats.h"

#include <array>
#include <string_view>

#include "base/Log.h"
#include "client/core/MainController.h"
#include "client/core/SysMsg.h"
#include "client/net/APIManager.h"
#include "client/net/WebsoketManager.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"

namespace velmora {

void AddStats::Reflect(engine::TypeBuilder& t) {
  t.Field("SystemMsgWindow", &AddStats::SystemMsgWindow)
      .Field("ConfirmWindwo", &AddStats::ConfirmWindwo)
      .Field("ResetPrice", &AddStats::ResetPrice)
      .Field("AddStatButtonClose", &AddStats::AddStatButtonClose)
      .Field("BaseCostForReset", &AddStats::BaseCostForReset);
  t.Method("addStat", &AddStats::addStat).Method("ConfirmOnRest", &AddStats::ConfirmOnRest);
}

void AddStats::Start() {
  addStatsButtons = engine::GameObject::FindGameObjectsWithTag("AddStatsButton");
}

void AddStats::Update() {
  const auto& hero = MainController::character;
  // Without a hero record the buttons stay shown; with one they need at least one free point.
  const bool show = !hero || hero->Points > 0;
  for (engine::GameObject* button : addStatsButtons) {
    if (button == nullptr) continue;
    if (button->activeSelf() == show) break;  // the rest were set with it
    button->SetActive(show);
  }
  if (hero && hero->Points <= 0)
    if (engine::GameObject* close = AddStatButtonClose.get(); close && close->activeSelf())
      close->SetActive(false);
}

void AddStats::Say(const std::string& text) {
  if (SystemMessage* window = SystemMsgWindow.get()) {
    window->gameObject().SetActive(true);
    window->ShowMessage(text);
  }
}

void AddStats::Send(int stat) {
  VelmoraMessage m;
  m.command = Command::UPDATE;
  m.code = Code::UPDATE_STATS;
  m.stat = static_cast<Stats>(stat);
  if (WebsoketManager* ws = WebsoketManager::Find()) ws->SendVelmoraMessage(m);
}

void AddStats::addStat(const std::string& stat) {
  if (stat == "reset") {
    if (APIManager* api = APIManager::Find()) {
      // The answer arrives later in IsInventoryFullResetStat, so the RESET message leaves from
      // there and not from here.
      StartCoroutine(
          api->isInventoryFullResetStat([this](bool full) { IsInventoryFullResetStat(full); }));
      // The look goes back to avatar 1 as well; the picture under "Controller" changes once the
      // call reports success.
      StartCoroutine(api->UpdateAvatar(
          [](bool ok) {
            if (!ok) return;
            engine::GameObject* controller = engine::GameObject::Find("Controller");
            if (!controller) return;
            if (auto* image = controller->GetComponentInChildren<engine::ui::Image>())
              if (auto sprite = engine::assets::Resources::LoadSprite("Avatars/1"))
                image->sprite = sprite;
          },
          1));
    }
    return;
  }
  // The position in this array is the number sent as the stat, so its order has to match the Stats
  // enumeration: "wisdom" goes out as 3.
  static constexpr std::array<std::string_view, 6> names = {"strength", "agility",  "intuition",
                                                            "wisdom",   "vitality", "intelligence"};
  for (std::size_t i = 0; i < names.size(); ++i)
    if (stat == names[i]) return Send(static_cast<int>(i));
  base::log::Warning("Unknown stat: {}", gameObject().name());
  Send(0);
}

void AddStats::ConfirmOnRest() {
  const auto& hero = MainController::character;
  if (!hero) return;
  // The price grows with the level: a base of 5 at level 10 costs 50, and a hero with 30 crystals
  // is told "Not enough crystals: 20". Passing the check opens the confirmation window but sends
  // nothing.
  const int cost = BaseCostForReset * hero->lvl;
  if (hero->crystals < cost) {
    Say("Not enough crystals: " + std::to_string(cost - hero->crystals));
    return;
  }
  if (engine::ui::Text* price = ResetPrice.get()) price->text = std::to_string(cost);
  if (engine::GameObject* window = ConfirmWindwo.get()) window->SetActive(true);
}

void AddStats::IsInventoryFullResetStat(bool isFull) {
  if (isFull) {
    Say(SysMsg::FULL_INVENTORY);
    return;
  }
  Send(static_cast<int>(Stats::RESET));
}

}  // namespace velmora
