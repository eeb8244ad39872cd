#pragma once
// Draws what the main camera sees: the camera's background, then tile maps and sprites in sorting
// order (layer, order, hierarchy). Reuses its buffers between frames. Main thread only.
#include <vector>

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
  std::vector<Item> items_;
};

}  // namespace engine::world
