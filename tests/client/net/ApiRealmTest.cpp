// The operations against the local realm's game server: a real sign-in, real answers from its
// SQLite-backed hero, and the realm's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "PumpUntil.h"
#include "client/net/APIManager.h"
#include "client/state/Configuration.h"
#include "client/state/GameState.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "realm/testkit/RealmHarness.h"

namespace {

using namespace velmora;

// Routines are started on a component, so the tests need one of their own to run them.
class Screen : public engine::Component {};

// Every test gets its own realm, signs in as alice and then runs operations through Finish.
// Results are read either from the callback or from the controllers' static state.
class ApiRealmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Configuration::serverURL = "http://127.0.0.1:" + std::to_string(realm_.port());
    state::FireAuth::id = "alice";
    state::FireAuth::VelmoraToken = realm_.SignIn("alice");
    engine_ = std::make_unique<engine::Engine>();
    api_ = &engine::GameObject::Create("ResourceManager").AddComponent<APIManager>();
    screen_ = &engine::GameObject::Create("Screen").AddComponent<Screen>();
    // Static state outlives a test. Clearing it here means that a value found later was put there
    // by this test's operations.
    state::InventoryController::inventory = std::nullopt;
    state::FogController::fogTiles = std::nullopt;
  }
  void TearDown() override { engine_.reset(); }

  // True says only that the routine ended, not that the operation succeeded: a refused operation
  // ends too. The tests must therefore check the result separately.
  bool Finish(engine::Routine routine) {
    const engine::Coroutine handle = screen_->StartCoroutine(std::move(routine));
    return velmora_test::PumpUntil([&] { engine_->RunFrame(); }, [&] { return handle.isDone(); });
  }

  // Declared before the engine, so the realm is still running while the engine and its components
  // are destroyed.
  realm::game::test::RealmHarness realm_;
  std::unique_ptr<engine::Engine> engine_;
  APIManager* api_ = nullptr;
  Screen* screen_ = nullptr;
};

TEST_F(ApiRealmTest, TheHerosInventoryAndTheWorldComeFromTheRealm) {
  ASSERT_TRUE(Finish(api_->GetInventory()));
  ASSERT_TRUE(state::InventoryController::inventory);
  EXPECT_FALSE(state::InventoryController::inventory->empty());

  List<Ptr<WorldTileInfo>> tiles;
  ASSERT_TRUE(Finish(api_->GetWorldTiles([&](auto list) { tiles = std::move(list); })));
  ASSERT_TRUE(tiles);
  ASSERT_FALSE(tiles->empty());

  Ptr<WorldTileInfo> tile;
  // The id comes from the list the realm has just sent, so GetTile asks for a tile the realm
  // knows. The assertions above make front() valid.
  const std::int64_t id = tiles->front()->id;
  ASSERT_TRUE(Finish(api_->GetTile([&](auto t) { tile = std::move(t); }, id)));
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->id, id);
}

TEST_F(ApiRealmTest, ExploredCellsSentAreTheCellsReadBack) {
  // Two cells east of the land explored around the start cell (-6, -4).
  ASSERT_TRUE(Finish(api_->UpdateFogTiles(R"([{"x":-3,"y":-4,"z":0},{"x":-2,"y":-4,"z":0}])")));
  // No callback is needed, because the cells are read from FogController, which SetUp has emptied.
  // They can only have come from this request.
  ASSERT_TRUE(Finish(api_->GetWorldTilesFog(nullptr)));
  ASSERT_TRUE(state::FogController::fogTiles);
  const auto has = [](int x, int y) {
    const auto& cells = *state::FogController::fogTiles;
    return std::any_of(cells.begin(), cells.end(),
                       [&](const Ptr<TileCell>& c) { return c && c->x == x && c->y == y; });
  };
  EXPECT_TRUE(has(-3, -4));
  EXPECT_TRUE(has(-2, -4));
}

TEST_F(ApiRealmTest, RefusedOperationsEndWithoutTheirCallback) {
  // One flag serves both refusals and is not reset between them, so a callback from either request
  // fails the test.
  bool called = false;
  // Refused by the realm: there is no vendor 9 (404).
  ASSERT_TRUE(Finish(api_->GetAllItem([&](auto) { called = true; }, 9)));
  EXPECT_FALSE(called);
  // Served: the bag of a new hero has room.
  bool full = true;
  // The flag starts as true, so only a delivered false can change it. A callback that never ran
  // would leave it true and fail the check.
  ASSERT_TRUE(Finish(api_->isInventoryFull([&](bool f) { full = f; })));
  EXPECT_FALSE(full);

  // A token that is not this account's (401).
  state::FireAuth::VelmoraToken = "not-a-session";
  // The account id is still alice's and only the token has changed. SetUp signs in again for the
  // next test, so the bad token does not carry over.
  ASSERT_TRUE(Finish(api_->GetAllItem([&](auto) { called = true; }, 1)));
  EXPECT_FALSE(called);
}

}  // namespace
