// The world screen from its scene file with the seed world's 47 locations, the whole 64 x 77 map
// under its fog and 20 party markers: one frame (components, then the drawing of the map, the
// labels, the fog and the HUD), and the fog's work for one revealed cell (the tile, its soft
// edges and the explored list the report carries). The network holder talks to a loopback peer
// that answers every operation; its transfers are pumped outside the measurement.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "HttpPeer.h"
#include "SeedWorld.h"
#include "client/app/GameComponents.h"
#include "client/core/Configuration.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/net/APIManager.h"
#include "client/world/FogController.h"
#include "client/world/WorldController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/world/Grid.h"
#include "protocol/Json.h"

namespace {

namespace fs = std::filesystem;
using velmora::MainController;

class WorldScreen {
 public:
  WorldScreen()
      : peer_([](const velmora_test::SeenRequest&) {
          return std::optional<velmora_test::PeerAnswer>(velmora_test::PeerAnswer{200, "true"});
        }) {
    velmora::RegisterGameComponents();
    const fs::path content = fs::path(VELMORA_SOURCE_DIR) / "content";
    velmora::Configuration::serverURL = peer_.BaseUrl();
    velmora::FireAuth::VelmoraToken = "bench";
    velmora::FireAuth::id = "acc-0";
    auto hero = std::make_shared<velmora::VelmoraCharacter>();
    hero->accountId = "acc-0";
    hero->lvl = 8;
    hero->avatarId = 1;
    hero->name = "Wren";
    MainController::character = hero;
    engine::EngineOptions options;
    options.contentRoot = content;
    engine_ = std::make_unique<engine::Engine>(options);
    engine::render::Attach(*engine_, false);
    engine_->LoadSceneNow("World");
    auto& holder = engine::GameObject::Create("ResourceManger");
    holder.SetTag("ResourceManger");
    engine::Object::DontDestroyOnLoad(holder);
    holder.AddComponent<velmora::APIManager>();
    engine_->Step(2);
    // The seed world's locations, as GetWorldTiles would give them.
    auto* world = engine::GameObject::Find("World");
    controller_ = world ? world->GetComponent<velmora::WorldController>() : nullptr;
    if (controller_)
      controller_->SetUpTiles(
          velmora::DecodeList<velmora::WorldTileInfo>(velmora_test::LoadSeedWorld().tilesJson));
    // A party of 20 others spread over the map.
    auto party = std::make_shared<velmora::Party>();
    party->partyMembers.emplace();
    for (int i = 0; i < 20; ++i) {
      auto m = std::make_shared<velmora::PartyParticipant>();
      m->name = "Member " + std::to_string(i);
      m->avatarId = 1 + i % 5;
      m->accepted = true;
      m->position = std::make_shared<velmora::WorldPosition>(-12 + (i % 5) * 4, -10 + (i / 5) * 3);
      party->partyMembers->Set("acc-" + std::to_string(i + 1), m);
    }
    MainController::Party = party;
    engine_->Step(2);
  }
  ~WorldScreen() {
    engine::render::Detach();
    engine_.reset();
    MainController::character = nullptr;
    MainController::Party = nullptr;
    MainController::PlayerPosition = nullptr;
  }

  engine::Engine& engine() { return *engine_; }
  velmora::FogController* fog() {
    auto* o = engine::GameObject::FindByPath("World/Fog");
    return o ? o->GetComponent<velmora::FogController>() : nullptr;
  }
  std::size_t markers() const {
    auto* layer = engine::GameObject::FindByPath("Canvas/PartyMarkers");
    return layer ? layer->childObjects().size() : 0;
  }

 private:
  velmora_test::HttpPeer peer_;
  std::unique_ptr<engine::Engine> engine_;
  velmora::WorldController* controller_ = nullptr;
};

void BM_WorldFrameWithFogAndTwentyPartyMarkers(benchmark::State& state) {
  WorldScreen screen;
  if (screen.markers() != 20) state.SkipWithError("the party markers did not appear");
  for (auto _ : state) {
    screen.engine().RunFrame();
    benchmark::DoNotOptimize(engine::render::RenderFrame());
  }
  state.counters["markers"] = static_cast<double>(screen.markers());
}
BENCHMARK(BM_WorldFrameWithFogAndTwentyPartyMarkers)->Unit(benchmark::kMillisecond);

// The same frame without the drawing: what the components cost.
void BM_WorldFrameComponentsOnly(benchmark::State& state) {
  WorldScreen screen;
  if (screen.markers() != 20) state.SkipWithError("the party markers did not appear");
  for (auto _ : state) screen.engine().RunFrame();
}
BENCHMARK(BM_WorldFrameComponentsOnly)->Unit(benchmark::kMicrosecond);

void BM_FogRevealOfOneCell(benchmark::State& state) {
  WorldScreen screen;
  velmora::FogController* fog = screen.fog();
  auto* layer = engine::GameObject::FindByPath("World/Fog");
  auto* tiles = layer ? layer->GetComponent<engine::world::Tilemap>() : nullptr;
  if (!fog || !tiles) {
    state.SkipWithError("no fog layer");
    return;
  }
  // An explored list of a few hundred cells, as after a while of play.
  auto& list = velmora::FogController::fogTiles;
  list.emplace();
  for (int y = -16; y < 4; ++y)
    for (int x = -20; x < 10; ++x)
      list->push_back(std::make_shared<velmora::TileCell>(velmora::TileCell{x, y, 0}));
  const engine::Vector3Int cell{12, 0, 0};
  const auto voidTile = tiles->FindTile("void");
  for (auto _ : state) {
    state.PauseTiming();
    tiles->SetTile(cell, voidTile);
    if (list->size() > 600) list->pop_back();
    fog->tilePos = cell;
    screen.engine().RunFrame();  // pumps the previous report
    state.ResumeTiming();
    fog->DelteTile();
  }
  state.counters["listed_cells"] = static_cast<double>(list->size());
}
BENCHMARK(BM_FogRevealOfOneCell)->Unit(benchmark::kMicrosecond);

}  // namespace
