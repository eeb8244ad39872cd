#pragma once
// The driver's world commands, played through the real input queue and the main camera:
//   tap {x, y, space?}        pointer to the point, press, release; one frame runs. space is
//                             "screen" (pixels from the lower left, the default) or "world"
//                             (world units, seen through the main camera)
//   hold {x, y, space?, seconds}
//                             press at the point and keep the finger down while the virtual
//                             clock runs the seconds; the finger stays down until `release`
//   release {}                lifts the finger where it is; one frame runs
//   drag_world {from: [x, y], to: [x, y], space?}
//                             press at `from`, eight pointer moves to `to` (a frame each), release
//   position {path}           the object's world position {x, y, z} and, when a Grid or Tilemap
//                             is named by `grid` (a path), the cell {x, y} under it
// A world point needs a main camera; a point off the screen is an error and nothing is pressed.
// Main thread only.
namespace engine::render {
void RegisterWorldDriverCommands();
}
