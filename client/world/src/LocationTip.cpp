/*
 * Writes a location's name into the tip's title, or an empty text when the tile has no name.
 */
#include "client/world/LocationTip.h"

#include "engine/core/Registry.h"

namespace velmora {

void LocationTip::Reflect(engine::TypeBuilder& t) {
  t.Field("Title", &LocationTip::Title);
}

void LocationTip::SetUp(const WorldTileInfo& tile) {
  if (engine::ui::Text* title = Title.get()) title->text = tile.name.value_or("");
}

}  // namespace velmora
