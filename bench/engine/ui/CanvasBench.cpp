// A 300-widget canvas (a 10x10 grid of cells, each a nine-sliced frame, an item picture and a
// count label): pointer hit-testing and the software render of one 1280x720 frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/gfx/Screen.h"
#include "engine/gfx/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace engine;

constexpr int kCells = 100;  // three widgets each

RectTransform& AddRect(GameObject& o, Vector2 anchorMin, Vector2 anchorMax, Vector2 size) {
  auto& rt = o.AddComponent<RectTransform>();
  rt.SetAnchorMin(anchorMin);
  rt.SetAnchorMax(anchorMax);
  rt.SetSizeDelta(size);
  return rt;
}

// The canvas lives in the engine's scene; the engine must outlive every use of the UI system.
std::unique_ptr<Engine> MakeCanvasScene() {
  render::RegisterComponents();
  Screen::Set(1280, 720);
  EngineOptions options;
  options.contentRoot = VELMORA_SOURCE_DIR "/content";
  auto engine = std::make_unique<Engine>(options);
  GameObject& canvas = GameObject::Create("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<ui::Canvas>();
  GameObject& grid = GameObject::Create("Grid", &canvas.transform());
  AddRect(grid, {0.5f, 0.5f}, {0.5f, 0.5f}, {700, 700});
  auto& layout = grid.AddComponent<ui::GridLayoutGroup>();
  layout.cellSize = {64, 64};
  layout.spacing = {6, 6};
  layout.constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
  layout.constraintCount = 10;
  const auto frame = gfx::Sprite::Load("ui/cell");
  const auto item = gfx::Sprite::Load("icons/potion");
  for (int i = 0; i < kCells; ++i) {
    GameObject& cell = GameObject::Create(std::to_string(i), &grid.transform());
    AddRect(cell, {0.5f, 0.5f}, {0.5f, 0.5f}, {64, 64});
    auto& cellImage = cell.AddComponent<ui::Image>();
    cellImage.sprite = frame;
    cellImage.type = ui::ImageType::Sliced;
    GameObject& picture = GameObject::Create("Item", &cell.transform());
    AddRect(picture, {0, 0}, {1, 1}, {-10, -10});
    picture.AddComponent<ui::Image>().sprite = item;
    GameObject& count = GameObject::Create("Count", &picture.transform());
    AddRect(count, {0, 0}, {1, 1}, {0, 0});
    auto& label = count.AddComponent<ui::Text>();
    label.text = "<b>" + std::to_string(i % 20 + 1) + "</b>";
    label.alignment = ui::TextAnchor::LowerRight;
    label.raycastTarget = false;
  }
  engine->RunFrame();
  return engine;
}

// One pointer hit-test as the event system does it on a press: the canvases are laid out and
// the topmost target found.
void BM_HitTestOf300WidgetCanvas(benchmark::State& state) {
  auto engine = MakeCanvasScene();
  int i = 0;
  for (auto _ : state) {
    const Vector2 p{300.f + static_cast<float>(i * 37 % 680),
                    20.f + static_cast<float>(i * 53 % 680)};
    benchmark::DoNotOptimize(ui::UiSystem::Get().Raycast(p));
    ++i;
  }
  state.counters["widgets"] = static_cast<double>(ui::UiSystem::Get().entries().size());
}
BENCHMARK(BM_HitTestOf300WidgetCanvas)->Unit(benchmark::kMicrosecond);

// One 1280x720 frame drawn in software.
void BM_SoftwareRenderOf300WidgetCanvas(benchmark::State& state) {
  auto engine = MakeCanvasScene();
  render::RenderFrame();  // glyphs and scaled slices cached outside the measurement
  for (auto _ : state) benchmark::DoNotOptimize(render::RenderFrame().pixels().data());
  state.counters["widgets"] = static_cast<double>(ui::UiSystem::Get().entries().size());
}
BENCHMARK(BM_SoftwareRenderOf300WidgetCanvas)->Unit(benchmark::kMillisecond);

}  // namespace
