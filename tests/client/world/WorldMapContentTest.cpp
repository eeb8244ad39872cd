// The painted world agrees with the realm's world: every special tile stands on open ground that
// the hero can walk to from the start, the explored start square is painted without fog, and the
// fog layer is ringed with water so no cell on the map's edge borders "explored" nothing. A tile
// moved in realm/data/world.json without running the layout again fails here.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "GameFixture.h"
#include "client/app/GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/world/Grid.h"

namespace {

namespace fs = std::filesystem;

TEST(WorldMapContent, EveryLocationIsOnOpenGroundReachableFromTheStart) {
  velmora::RegisterGameComponents();
  velmora_test::ResetGameState();
  const fs::path content = fs::path(VELMORA_SOURCE_DIR) / "content";
  engine::EngineOptions options;
  options.contentRoot = content;
  engine::Engine engine(options);
  engine.LoadSceneNow("World");
  auto layer = [](const char* path) {
    engine::GameObject* o = engine::GameObject::FindByPath(path);
    return o ? o->GetComponent<engine::world::Tilemap>() : nullptr;
  };
  engine::world::Tilemap* ground = layer("World/Ground");
  engine::world::Tilemap* obstacles = layer("World/Obstacles");
  engine::world::Tilemap* fog = layer("World/Fog");
  ASSERT_TRUE(ground && obstacles && fog);

  std::ifstream in(fs::path(VELMORA_SOURCE_DIR) / "realm" / "data" / "world.json");
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document world;
  world.Parse(text.str().c_str());
  ASSERT_TRUE(world.IsObject());
  const auto& map = world["map"];
  const int minX = map["minX"].GetInt(), minY = map["minY"].GetInt();
  const int maxX = minX + map["width"].GetInt() - 1, maxY = minY + map["height"].GetInt() - 1;
  const int sx = map["start"]["x"].GetInt(), sy = map["start"]["y"].GetInt();
  const int radius = map["startExploredRadius"].GetInt();

  // Ground on every cell of the map and nowhere else.
  EXPECT_EQ(ground->tileCount(), static_cast<std::size_t>((maxX - minX + 1) * (maxY - minY + 1)));
  // The hero walks through side neighbours without an obstacle.
  std::set<std::pair<int, int>> reached = {{sx, sy}};
  std::deque<std::pair<int, int>> open = {{sx, sy}};
  while (!open.empty()) {
    const auto [x, y] = open.front();
    open.pop_front();
    for (auto [dx, dy] : {std::pair{0, 1}, {0, -1}, {1, 0}, {-1, 0}}) {
      const int nx = x + dx, ny = y + dy;
      if (nx < minX || ny < minY || nx > maxX || ny > maxY) continue;
      if (obstacles->HasTile({nx, ny, 0}) || !reached.insert({nx, ny}).second) continue;
      open.push_back({nx, ny});
    }
  }
  for (const auto& t : world["tiles"].GetArray()) {
    SCOPED_TRACE(t["name"].GetString());
    const int x = t["x"].GetInt(), y = t["y"].GetInt();
    EXPECT_FALSE(obstacles->HasTile({x, y, 0}));
    EXPECT_TRUE(reached.count({x, y}));
    EXPECT_TRUE(fog->HasTile({x, y, 0}) ||
                (std::abs(x - sx) <= radius && std::abs(y - sy) <= radius));
  }
  // The explored start square is painted open; the cells around the map are water on the fog.
  for (int y = sy - radius; y <= sy + radius; ++y)
    for (int x = sx - radius; x <= sx + radius; ++x) EXPECT_FALSE(fog->HasTile({x, y, 0}));
  for (int x = minX - 1; x <= maxX + 1; ++x)
    for (int y : {minY - 1, maxY + 1}) {
      const auto* tile = fog->GetTile({x, y, 0});
      ASSERT_NE(tile, nullptr);
      EXPECT_NE(tile->name.find("water"), std::string::npos);
    }
  for (int y = minY - 1; y <= maxY + 1; ++y)
    for (int x : {minX - 1, maxX + 1}) {
      const auto* tile = fog->GetTile({x, y, 0});
      ASSERT_NE(tile, nullptr);
      EXPECT_NE(tile->name.find("water"), std::string::npos);
    }
  velmora_test::ResetGameState();
}

}  // namespace
