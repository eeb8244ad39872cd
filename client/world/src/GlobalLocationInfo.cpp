/*
 * Shows a location's name and the hero's progress in wins there. SetUpInfo stores the tile and
 * requests its current state; while the object is active, CheckWinCount repeats that request every
 * two seconds. Both answers end in UpdateWinCount, which refreshes the text and the bar.
 */
#include "client/world/GlobalLocationInfo.h"

#include <string>

#include "client/net/APIManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"

namespace velmora {

void GlobalLocationInfo::Reflect(engine::TypeBuilder& t) {
  t.Field("_locationName", &GlobalLocationInfo::_locationName)
      .Field("_locationId", &GlobalLocationInfo::_locationId)
      .Field("WinCountSlider", &GlobalLocationInfo::WinCountSlider)
      .Field("text", &GlobalLocationInfo::text);
}

void GlobalLocationInfo::SetUpInfo(const Ptr<WorldTileInfo>& tile) {
  if (!tile) return;
  _locactionInfo = tile;
  if (engine::ui::Text* title = _locationName.get()) title->text = tile->name.value_or("");
  _locationId = tile->id;
  APIManager* api = APIManager::Find();
  if (!api) {
    engine::log::Error("No server operations component is open; the location's wins stay unknown.");
    return;
  }
  StartCoroutine(api->GetTile([this](Ptr<WorldTileInfo> t) { UpdateWinCount(t); }, _locationId));
}

// With 3 wins of 10 the text reads "3 / 10" and the bar stands at 3 of 10.
void GlobalLocationInfo::UpdateWinCount(const Ptr<WorldTileInfo>& tile) {
  if (!tile) return;
  if (engine::ui::Text* progress = text.get())
    progress->text = std::to_string(tile->winPlayer) + " / " + std::to_string(tile->countForWin);
  if (engine::ui::Slider* bar = WinCountSlider.get()) {
    // The maximum is set before the value, so the value is applied against the new range.
    bar->maxValue = static_cast<float>(tile->countForWin);
    bar->SetValue(static_cast<float>(tile->winPlayer));
  }
  engine::PlayerPrefs::SetInt("backgroundId", tile->backgroundId);
}

void GlobalLocationInfo::OnEnable() {
  StartCoroutine(CheckWinCount());
}

engine::Routine GlobalLocationInfo::CheckWinCount() {
  for (;;) {
    // Ends the loop when the object is hidden or no location is set. An id of 0 therefore stops
    // the polling until OnEnable starts it anew.
    if (!gameObject().activeInHierarchy() || _locationId == 0) co_return;
    if (APIManager* api = APIManager::Find())
      StartCoroutine(
          api->GetTile([this](Ptr<WorldTileInfo> t) { UpdateWinCount(t); }, _locationId));
    co_await engine::WaitForSeconds{2};
  }
}

}  // namespace velmora
