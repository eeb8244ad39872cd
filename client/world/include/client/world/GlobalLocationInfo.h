#pragma once
// GlobalLocationInfo: the window of a hunting location on the world map. It names the location,
// shows the wins collected there against the wins required, and refreshes them from the server
// every 2 seconds while shown. The battle registration buttons and the drop list it hosts read
// `_locationId`. Main thread only.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class GlobalLocationInfo : public engine::Component {
 public:
  Ptr<WorldTileInfo> _locactionInfo;
  engine::Ref<engine::ui::Text> _locationName;
  std::int64_t _locationId = 0;
  engine::Ref<engine::ui::Slider> WinCountSlider;
  engine::Ref<engine::ui::Text> text;

  void SetUpInfo(const Ptr<WorldTileInfo>& tile);
  void UpdateWinCount(const Ptr<WorldTileInfo>& tile);
  engine::Routine CheckWinCount();

  void OnEnable() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
