// The world map's rules, each a table of cases: which label a location gets, how far the camera
// may be dragged and where it starts, which way the hero faces, how far it walks in a physics
// step, and which fog cells may be revealed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/core/MainController.h"
#include "client/world/FogController.h"
#include "client/world/MapHelpers.h"
#include "client/world/MoveWorldCamera.h"
#include "client/world/WorldCharacter.h"
#include "client/world/WorldController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/world/Camera.h"
#include "engine/world/Grid.h"

namespace {

using engine::Vector3;
using velmora::LocationType;
using velmora::MoveWorldCamera;
using velmora::WorldCharacter;

// GoogleTest builds a new fixture for each test, so no test inherits the engine or the objects of
// the one before. The tests that only call static rules, such as the camera and facing tables,
// take it along without touching it.
class WorldMapRules : public testing::Test {
 protected:
  // GameObject::Create is static and is handed no engine, so this one has to exist before a test
  // body creates its first object. As a fixture member it is built before the body and outlives
  // it.
  engine::Engine engine_;
};

// The level difference, location minus hero, picks the template for a hunting location: -1 to 1
// gives the plain one, 2 or more the red one, -2 or less the grey one. Castles and vendors skip
// the comparison: level 30 against a level 1 hero still gets their own label.
TEST_F(WorldMapRules, AHuntingLocationsLabelFollowsItsLevelAgainstTheHeros) {
  auto& world = engine::GameObject::Create("World");
  auto& controller = world.AddComponent<velmora::WorldController>();
  engine::GameObject* templates[5];
  const char* names[5] = {"PrefLocation", "PrefLocationGrey", "PrefLocationRed", "PrefVendor",
                          "PrefCastle"};
  // Each object carries the name of the controller field it is assigned to below, so the returned
  // object's name tells which field was chosen. The order of names and of the assignments must
  // stay the same.
  for (int i = 0; i < 5; ++i) templates[i] = &engine::GameObject::Create(names[i]);
  controller.PrefLocation = templates[0];
  controller.PrefLocationGrey = templates[1];
  controller.PrefLocationRed = templates[2];
  controller.PrefVendor = templates[3];
  controller.PrefCastle = templates[4];
  struct Case {
    LocationType type;
    int locationLvl, heroLvl;
    const char* label;
  };
  const Case cases[] = {
      {LocationType::NONE, 10, 10, "PrefLocation"},
      {LocationType::NONE, 11, 10, "PrefLocation"},
      {LocationType::NONE, 9, 10, "PrefLocation"},
      {LocationType::NONE, 12, 10, "PrefLocationRed"},
      {LocationType::NONE, 30, 10, "PrefLocationRed"},
      {LocationType::NONE, 8, 10, "PrefLocationGrey"},
      {LocationType::NONE, 1, 10, "PrefLocationGrey"},
      {LocationType::CASTLE, 30, 1, "PrefCastle"},
      {LocationType::VENDOR, 30, 1, "PrefVendor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.locationLvl) + " vs hero " + std::to_string(c.heroLvl));
    velmora::WorldTileInfo tile;
    tile.type = c.type;
    tile.locationLvl = c.locationLvl;
    engine::GameObject* label = controller.LabelTemplate(tile, c.heroLvl);
    // A null label has to end the test here, because the next line dereferences it.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->name(), c.label);
  }
}

// Each axis is judged by camera plus delta, and landing exactly on a bound already counts as
// reaching it. The cases place the bounds at x -3.5 and 3, y -1 and 19. From x 2 a delta of 1
// gives 3, so x becomes 0 while the y delta of 2 survives.
TEST_F(WorldMapRules, ADragThatWouldReachABoundIsDroppedOnThatAxisOnly) {
  struct Case {
    const char* name;
    Vector3 delta, camera, expected;
  };
  // The values are whole numbers, halves and quarters, which floats hold exactly, so the sums meet
  // the bounds without rounding. From the right bound, 3 - 0.5 = 2.5 lies inside, so a camera
  // standing there is not stuck.
  const Case cases[] = {
      {"inside both ways", {0.5f, 0.5f, 0}, {0, 0, 99}, {0.5f, 0.5f, 0}},
      {"x exactly at the right side", {1, 2, 0}, {2, 0, 99}, {0, 2, 0}},
      {"x past the left side", {-1, 0.25f, 0}, {-3, 5, 99}, {0, 0.25f, 0}},
      {"x exactly at the left side", {-0.5f, 0, 0}, {-3, 0, 99}, {0, 0, 0}},
      {"y exactly at the top", {0.25f, 1, 0}, {0, 18, 99}, {0.25f, 0, 0}},
      {"y at the bottom", {0, -0.5f, 0}, {0, -0.5f, 99}, {0, 0, 0}},
      {"a move away from a bound it stands on", {-0.5f, 0, 0}, {3, 0, 99}, {-0.5f, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MoveWorldCamera::BlockMove(c.delta, c.camera), c.expected);
  }
}

// Unlike a drag, the start position is clamped, not dropped, and may lie on a bound: hero x -9
// becomes -3.5 and y 30 becomes 19. Only x and y are summed with the camera's; z stays the hero's
// 100, not 199.
TEST_F(WorldMapRules, TheCameraStartsOverTheHeroClampedIntoItsBounds) {
  struct Case {
    Vector3 hero, camera, expected;
  };
  const Case cases[] = {
      {{0, 0, 100}, {0, 0, 99}, {0, 0, 100}},
      {{-9, 0.5f, 100}, {0, 0, 99}, {-3.5f, 0.5f, 100}},
      {{12, 30, 100}, {0, 0, 99}, {3, 19, 100}},
      {{1, -5, 100}, {0, 0, 99}, {1, -1, 100}},
      // The test adds the camera's own position, as the rule says.
      {{2, 0, 100}, {1, 0, 99}, {3, 0, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(WorldCharacter::BlockMove(c.hero, c.camera), c.expected);
}

// The axis with the larger distance wins and sets a single flag; equal distances go to the
// sideways one. The standing zone excludes its edge: 0.09 on both axes sets no flag, 0.1 straight
// up already sets up.
TEST_F(WorldMapRules, TheHeroFacesTheLongerWayToItsTarget) {
  using F = WorldCharacter::Facing;
  struct Case {
    const char* name;
    Vector3 to;
    F facing;
  };
  // The hero's z is 100 and the targets' is 0, so a distance that included z would spoil the
  // standing case.
  const Vector3 hero{0, 0, 100};
  const Case cases[] = {
      {"standing (within 0.1 on both axes)", {0.09f, -0.09f, 0}, {}},
      {"up and a little left", {-0.5f, 2, 0}, {.up = true}},
      {"left and a little up", {-2, 0.5f, 0}, {.left = true}},
      {"up and a little right", {0.5f, 2, 0}, {.up = true}},
      {"right and a little up", {2, 0.5f, 0}, {.right = true}},
      {"down and a little left", {-0.5f, -2, 0}, {.down = true}},
      {"left and a little down", {-2, -0.5f, 0}, {.left = true}},
      {"down and a little right", {0.5f, -2, 0}, {.down = true}},
      {"right and a little down", {2, -0.5f, 0}, {.right = true}},
      {"a diagonal counts as sideways", {1, 1, 0}, {.right = true}},
      {"straight up only 0.1 away", {0, 0.1f, 0}, {.up = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorldCharacter::FacingFor(hero, c.to), c.facing);
  }
}

TEST_F(WorldMapRules, APhysicsStepNeverOvershootsAndPremiumDoublesIt) {
  const Vector3 from{0, 0, 100};
  // The target is 0.01 away, less than the 0.03 step, so the hero must land on it and not pass it.
  const Vector3 near = WorldCharacter::Step(from, {0.01f, 0, 100}, 0.03f, 0.02f);
  EXPECT_FLOAT_EQ(near.x, 0.01f);
  // The far step is slightly longer than 0.03. Scaling the third argument by the fourth would give
  // 0.0006 and fail the lower limit.
  const Vector3 far = WorldCharacter::Step(from, {10, 0, 100}, 0.03f, 0.02f);
  EXPECT_GT(far.x, 0.03f);
  EXPECT_LT(far.x, 0.031f);

  auto& hero = engine::GameObject::Create("Player");
  auto& walker = hero.AddComponent<WorldCharacter>();
  walker.speed = 0.03f;
  // StepLength reads this static character at each call, so the changes below take effect without
  // telling the walker. A missing premium record leaves the speed as it is.
  velmora::MainController::character = std::make_shared<velmora::VelmoraCharacter>();
  EXPECT_FLOAT_EQ(walker.StepLength(), 0.03f);
  velmora::MainController::character->premium = std::make_shared<velmora::Premium>();
  EXPECT_FLOAT_EQ(walker.StepLength(), 0.03f);  // a premium record that is not active
  velmora::MainController::character->premium->active = true;
  EXPECT_FLOAT_EQ(walker.StepLength(), 0.06f);
  // The character is static and would otherwise outlast this test and reach the next one.
  velmora::MainController::character = nullptr;
}

// One explored or ordinary neighbour among the four sides is enough; diagonals do not count. Cell
// (4, 2) has water on three sides and opens through (5, 2) alone.
TEST_F(WorldMapRules, AFogCellOpensOnlyNextToExploredOrOrdinaryLand) {
  auto& fogObject = engine::GameObject::Create("Fog");
  auto& fog = fogObject.AddComponent<engine::world::Tilemap>();
  // '.' explored, 'v' fog, 'w' water, 'g' ordinary land painted on the fog layer.
  fog.palette = {{"v", "void", nullptr, engine::Color::white()},
                 {"w", "water", nullptr, engine::Color::white()},
                 {"g", "grass", nullptr, engine::Color::white()}};
  // Rows run from the top down, so the last string is y = 0, and the first character of each is x
  // = 0. The dot has no palette entry and leaves its cell without a tile.
  fog.rows = {
      "vvvvvvv",  // y = 4
      "v.vvwvv",  // y = 3
      "vvvwv.v",  // y = 2
      "vvvvwvv",  // y = 1
      "vgvvvvv",  // y = 0
  };
  struct Case {
    const char* name;
    int x, y;
    bool opens;
  };
  // Cell (40, 40) has no tile on any side, which would read as explored, so it is refused for
  // having no tile itself.
  const Case cases[] = {
      {"south of an explored cell", 1, 2, true},
      {"east of an explored cell", 2, 3, true},
      {"only a diagonal explored neighbour", 2, 2, false},
      {"surrounded by fog", 2, 1, false},
      {"an explored cell", 1, 3, false},
      {"a water cell", 4, 3, false},
      {"next to ordinary land", 1, 1, true},
      {"three water neighbours and one explored", 4, 2, true},
      {"off the painted layer", 40, 40, false},
      // Beyond the layer there is no tile, which reads as explored: the world's fog layer is
      // therefore ringed with water.
      {"on the layer's edge", 3, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(velmora::FogController::CanReveal(fog, {c.x, c.y, 0}), c.opens);
  }
}

TEST_F(WorldMapRules, ClickEffectsComeInTurnMirroredOnTheLeftOfTheRule) {
  struct Case {
    float half, x;
    bool mirrored;
  };
  // Half the screen width in pixels minus the point's world x, zero or more: mirrored.
  const Case cases[] = {{640, 0, true}, {640, 640, true}, {640, 640.5f, false}, {0, -1, true}};
  for (const auto& c : cases)
    EXPECT_EQ(velmora::ClickController::Mirrored(c.half, c.x), c.mirrored);

  auto& clicks = engine::GameObject::Create("Clicks").AddComponent<velmora::ClickController>();
  EXPECT_EQ(clicks.Spawn({1, 1, 0}), nullptr);  // no templates
  auto& spark = engine::GameObject::Create("Spark");
  auto& smoke = engine::GameObject::Create("Smoke");
  // Three spawns from two templates make the turn wrap around, so the third copy is a spark again.
  clicks.effects = {&spark, &smoke};
  std::string order;
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* copy = clicks.Spawn({2, 3, 7});
    ASSERT_NE(copy, nullptr);
    // Two letters tell the templates apart, whatever else the copy's name holds.
    order += copy->name().substr(0, 2) + " ";
    // The requested z of 7 is discarded and the copy lies at z 0.
    EXPECT_EQ(copy->transform().position(), (Vector3{2, 3, 0}));
    EXPECT_FLOAT_EQ(copy->transform().localScale().x, 1);  // no camera: 0 - 2 < 0, not mirrored
  }
  EXPECT_EQ(order, "Sp Sm Sp ");
}

TEST_F(WorldMapRules, TheFollowCameraKeepsItsOffsetAndZoomsWithoutBounds) {
  auto& player = engine::GameObject::Create("Hero");
  auto& cameraObject = engine::GameObject::Create("Camera");
  cameraObject.transform().SetPosition({1, 2, -10});
  auto& camera = cameraObject.AddComponent<engine::world::Camera>();
  camera.orthographicSize = 1;
  auto& follow = cameraObject.AddComponent<velmora::MoveCamera>();
  follow.player = &player;
  // The offset (1, 2, -10) comes from the player still standing at the origin, so this step must
  // precede the move. Afterwards (5, 5, 0) plus the offset gives (6, 7, -10).
  engine_.Step(1);
  player.transform().SetPosition({5, 5, 0});
  engine_.Step(1);
  EXPECT_EQ(cameraObject.transform().position(), (Vector3{6, 7, -10}));
  // Zero is not a neutral argument: it raises the size from 1 to 2.
  follow.zoom(0);
  EXPECT_FLOAT_EQ(camera.orthographicSize, 2);
  follow.zoom(3);
  follow.zoom(-1);
  follow.zoom(1);
  // Only the sum of the last three calls is checked. They bring the size from 2 to -1, so nothing
  // stops it at zero.
  EXPECT_FLOAT_EQ(camera.orthographicSize, -1);
}

}  // namespace
