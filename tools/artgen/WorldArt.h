#pragma once
// The world map's art and layout: terrain tiles with their transition edges, the fog and its
// edges, castles, vendor stalls, hunting-ground markers, the enter-button pictures and the hero's
// walk cycle (content/world/map/...), and the painted layers of the world screen, laid out from
// the realm's map and special tiles (the tile maps of content/scenes/World.scene.json).
//   velmora-artgen --world CONTENT_DIR REALM_DATA_DIR [SHEET_PNG]
#include <filesystem>

namespace artgen {

// Draws the pictures and repaints the map layers of the world scene; with a sheet file, also one
// picture showing a sample of all of it. False (with a message on standard error) when a file
// cannot be read or written.
bool WorldArt(const std::filesystem::path& contentDir, const std::filesystem::path& realmDataDir,
              const std::filesystem::path& sheet = {});

}  // namespace artgen
