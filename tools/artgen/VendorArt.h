#pragma once
// The vendor screen's and the item window's own pictures, drawn into CONTENT_DIR/ui: the stall with
// its striped awning (vendor_stall.png), the shopkeeper behind it (shopkeeper.png), the money
// counters' frame (counter.png, nine-sliced), the item window's gold-framed parchment
// (item_window.png, nine-sliced), the frames of item and consumable drop tiles (drop_tile.png,
// drop_tile_consumable.png) and the glints of a purchase and a sale (vfx_buy.png, vfx_sell.png).
// Run by `velmora-artgen --vendor CONTENT_DIR`; its output is committed.
#include <filesystem>

namespace artgen {

bool VendorArt(const std::filesystem::path& contentDir);

}  // namespace artgen
