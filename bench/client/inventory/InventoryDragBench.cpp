// The inventory screen from its scene file with a 40-cell bag holding 30 items and the eleven
// worn slots filled: one frame while a view is dragged across the bag and the worn slots (the
// floating icon follows the pointer, every cell's view ignores the pointer, the blinking
// highlights of the admitting cells, the drawing), and one exchange of two bag items with its
// report to the server (SwapItems, PlaceItem twice, two UpdateInventory bodies written and sent
// to a loopback peer that answers every operation).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "HttpPeer.h"
#include "client/app/GameComponents.h"
#include "client/core/Configuration.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/InventoryController.h"
#include "client/net/APIManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Input.h"
#include "engine/ui/UiSystem.h"

namespace {

namespace fs = std::filesystem;
using velmora::ItemType;
using velmora::MainController;

const std::string kBag = "Canvas/Panel/PlayerUI/Bag/ViewportInventory/Grid/";
const std::string kWorn = "Canvas/Panel/PlayerUI/Equipments/EquipGrid/";

velmora::Ptr<velmora::Item> Record(int id, ItemType type, int cell, bool worn) {
  auto item = std::make_shared<velmora::Item>();
  item->id = id;
  item->itemType = type;
  item->base_item_id = 1002;
  item->lvl = 1;
  item->count = 1;
  item->inventorycell = cell;
  item->equipped = worn;
  return item;
}

engine::Vector2 Centre(const std::string& path) {
  engine::GameObject* o = engine::GameObject::FindByPath(path);
  auto* rect = o ? dynamic_cast<engine::RectTransform*>(&o->transform()) : nullptr;
  return rect ? engine::ui::UiSystem::ScreenRect(*rect).center() : engine::Vector2{};
}

class InventoryScreen {
 public:
  InventoryScreen()
      : peer_([](const velmora_test::SeenRequest&) {
          return std::optional<velmora_test::PeerAnswer>(velmora_test::PeerAnswer{200, "[]"});
        }) {
    velmora::RegisterGameComponents();
    velmora::Configuration::serverURL = peer_.BaseUrl();
    velmora::FireAuth::VelmoraToken = "bench";
    velmora::FireAuth::id = "acc-0";
    auto hero = std::make_shared<velmora::VelmoraCharacter>();
    hero->accountId = "acc-0";
    hero->lvl = 10;
    hero->inventorysize = 40;
    hero->Strength = 20;
    MainController::character = hero;
    engine::EngineOptions options;
    options.contentRoot = fs::path(VELMORA_SOURCE_DIR) / "content";
    engine_ = std::make_unique<engine::Engine>(options);
    engine::render::Attach(*engine_, false);
    engine_->LoadSceneNow("Inventory");
    engine_->Step(2);
    // The list as GetInventory would give it: 30 in the bag, one in each worn slot.
    auto& list = velmora::InventoryController::inventory;
    list.emplace();
    for (int i = 0; i < 30; ++i) list->push_back(Record(100 + i, ItemType::HELMET, i, false));
    const ItemType worn[] = {
        ItemType::HELMET,          ItemType::CHEST,          ItemType::FEET,  ItemType::BOOTS,
        ItemType::RIGHT_HAND,      ItemType::LEFT_HAND,      ItemType::WEIST, ItemType::GLOVES,
        ItemType::RIGHT_HAND_RING, ItemType::LEFT_HAND_RING, ItemType::NECK};
    for (int i = 0; i < 11; ++i) list->push_back(Record(200 + i, worn[i], -1, true));
    if (auto* o = engine::GameObject::Find("InventoryController"))
      if (auto* c = o->GetComponent<velmora::InventoryController>()) c->updateUIItems();
    engine_->Step(30);
  }
  ~InventoryScreen() {
    engine::render::Detach();
    engine_.reset();
    MainController::character = nullptr;
    velmora::InventoryController::inventory.reset();
  }
  engine::Engine& engine() { return *engine_; }
  int views() const {
    int n = 0;
    for (const auto& prefix : {kBag, kWorn})
      if (auto* grid = engine::GameObject::FindByPath(prefix.substr(0, prefix.size() - 1)))
        for (auto* cell : grid->childObjects())
          if (cell->transform().childCount() == 2) ++n;
    return n;
  }

 private:
  velmora_test::HttpPeer peer_;
  std::unique_ptr<engine::Engine> engine_;
};

void BM_FrameWhileDraggingAcrossBagAndWornSlots(benchmark::State& state) {
  InventoryScreen screen;
  if (screen.views() != 41) state.SkipWithError("the bag and the worn slots did not fill");
  const engine::Vector2 a = Centre(kBag + "0");
  engine::Input::QueuePointerMove(a);
  engine::Input::QueuePointerButton(0, true);
  screen.engine().RunFrame();
  engine::Input::QueuePointerMove({a.x + 30, a.y});
  screen.engine().RunFrame();
  if (!velmora::DadItem::draggedItem) state.SkipWithError("the drag did not start");
  // A sweep over the bag and back over the worn slots, one step per frame.
  const engine::Vector2 left = Centre(kWorn + "HelmetCell"), right = Centre(kBag + "35");
  double t = 0;
  for (auto _ : state) {
    t += 1.0 / 120;
    const float k = static_cast<float>(0.5 - 0.5 * std::cos(t * 3.14159));
    engine::Input::QueuePointerMove(
        {left.x + (right.x - left.x) * k, left.y + (right.y - left.y) * k});
    screen.engine().RunFrame();
    benchmark::DoNotOptimize(engine::render::RenderFrame());
  }
  engine::Input::QueuePointerButton(0, false);
  screen.engine().RunFrame();
  state.counters["cells"] = 40 + 11;
}
BENCHMARK(BM_FrameWhileDraggingAcrossBagAndWornSlots)->Unit(benchmark::kMillisecond);

void BM_SwapOfTwoBagItemsWithItsReport(benchmark::State& state) {
  InventoryScreen screen;
  auto* a = engine::GameObject::FindByPath(kBag + "3");
  auto* b = engine::GameObject::FindByPath(kBag + "4");
  if (!a || !b) {
    state.SkipWithError("no bag cells");
    return;
  }
  for (auto _ : state) {
    velmora::DadCell::SwapItems(a, b);
    state.PauseTiming();
    screen.engine().RunFrame();  // the requests leave and their answers are read
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SwapOfTwoBagItemsWithItsReport)->Unit(benchmark::kMicrosecond);

}  // namespace
