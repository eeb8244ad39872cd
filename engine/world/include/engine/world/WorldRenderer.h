#pragma once
// Draws what the main camera sees: the camera's background, then tile maps and sprites in sorting
// order (layer, order, hierarchy). Reuses its buffers between frames. A tile map's drawing is
// worked out once and kept while the map, its place on screen and its colour stay the same.
// Main thread only.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/Painter.h"

namespace engine::world {

class WorldRenderer {
 public:
  // False when there is no camera (nothing is drawn, the frame keeps its colour).
  bool Draw(gfx::Painter& painter);

 private:
  struct Item {
    int layer, order;
    std::vector<int> hierarchy;
    const void* what;
    bool tilemap;
  };
  struct TileLayer {
    std::uint64_t version = 0;
    Color colour;
    gfx::RectF cell00, cell11;  // where two cells land on screen: the camera and the grid
    gfx::DrawList drawing;
    bool used = false;
  };
  std::vector<Item> items_;
  std::unordered_map<const void*, TileLayer> layers_;
};

}  // namespace engine::world
