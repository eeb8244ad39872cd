#pragma once
// The inventory screen's own pictures, drawn into CONTENT_DIR/ui: the worn-slot frame with a gold
// rim and a faint silhouette of what each slot takes (slot_helmet.png ... slot_neck.png), the
// bag cell's frame (slot_frame.png, nine-sliced) and the glow behind a dragged item
// (drag_ghost.png). Run by `velmora-artgen --inventory CONTENT_DIR`; its output is committed.
#include <filesystem>

namespace artgen {

bool InventoryArt(const std::filesystem::path& contentDir);

}  // namespace artgen
