/*
 * Exercises the camera, tile maps, 2D physics queries, triggers and the animator inside a small
 * engine. The fixture attaches physics to a fresh engine for each test, and objects are built in
 * code and placed by world position. Geometry is checked with a 1280x720 screen, on which the
 * camera tests work out to 72 pixels per world unit. Queries answer at once, while trigger entries
 * are found as the engine steps, and animator clips end as its clock advances.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ComponentOf.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Screen.h"
#include "engine/world/Animator.h"
#include "engine/world/Camera.h"
#include "engine/world/Collider2D.h"
#include "engine/world/Grid.h"
#include "engine/world/Physics2D.h"
#include "engine/world/WorldComponents.h"

namespace engine::world {
namespace {

class WorldTest : public ::testing::Test {
 protected:
  // The screen size is fixed before any camera is made because the pixel conversions below depend
  // on its 1280x720.
  WorldTest() {
    RegisterWorldComponents();
    Screen::Set(1280, 720);
    engine_ = std::make_unique<Engine>();
    Physics2D::Attach(*engine_);
  }
  ~WorldTest() override {
    // Physics was attached to this engine, so it is reset while the engine still exists.
    Physics2D::Reset();
    engine_.reset();
  }

  // at is the centre of the box, so a collider of size 2 at x 5 covers x 4 to 6.
  GameObject& Box(const std::string& name, const std::string& tag, Vector3 at, Vector2 size,
                  bool trigger = false) {
    GameObject& o = GameObject::Create(name);
    o.SetTag(tag);
    o.transform().SetPosition(at);
    auto& c = o.AddComponent<BoxCollider2D>();
    c.size = size;
    c.isTrigger = trigger;
    return o;
  }

  std::unique_ptr<Engine> engine_;
};

// The tolerance absorbs float rounding, for instance from dividing by 72 pixels per unit.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
  EXPECT_NEAR(a.z, b.z, 1e-3);
}

TEST_F(WorldTest, CameraConvertsBetweenScreenAndWorld) {
  GameObject& o = GameObject::Create("Main Camera");
  o.SetTag("MainCamera");
  o.transform().SetPosition({2, 3, 99});
  auto& cam = o.AddComponent<Camera>();
  cam.orthographicSize = 5;  // 10 units over 720 pixels: 72 pixels per unit
  ASSERT_EQ(Camera::main(), &cam);
  // The offset from the screen centre (640, 360) is divided by 72 and added to the camera
  // position: (712, 288) is 72 right and 72 down, hence (2 + 1, 3 - 1). The z of the screen point
  // is a distance from the camera, so 1 gives 99 + 1 = 100. Each row is checked in both
  // directions.
  struct Case {
    Vector3 screen, world;
  } cases[] = {
      {{640, 360, 0}, {2, 3, 99}},
      {{0, 0, 1}, {2 - 640 / 72.f, -2, 100}},
      {{1280, 720, 0}, {2 + 640 / 72.f, 8, 99}},
      {{712, 288, 0}, {3, 2, 99}},
  };
  for (const auto& c : cases) {
    ExpectNear(cam.ScreenToWorldPoint(c.screen), c.world);
    ExpectNear(cam.WorldToScreenPoint(c.world), c.screen);
  }
  // A ray through a screen point onto the plane at depth 0.
  const Ray ray = cam.ScreenPointToRay({712, 288, 0});
  float enter = 0;
  // The camera stands at z 99 and looks towards larger z, so the plane at 120 is in front of it.
  // The projection is orthographic, so x and y are the same at every depth.
  ASSERT_TRUE(Plane({0, 0, -1}, {0, 0, 120}).Raycast(ray, enter));
  ExpectNear(ray.GetPoint(enter), {3, 2, 120});
  ExpectNear(cam.ScreenToPlanePoint({712, 288}, 0), {3, 2, 0});
  // Twice the size shows twice as much.
  cam.orthographicSize = 10;
  // At size 10 the view is 20 units high, or 36 pixels per unit, so 72 pixels are now 2 units: (2
  // + 2, 3 - 2).
  ExpectNear(cam.ScreenToWorldPoint({712, 288, 0}), {4, 1, 99});
}

TEST_F(WorldTest, TileMapAnswersCellQueries) {
  GameObject& gridObject = GameObject::Create("Grid");
  gridObject.AddComponent<Grid>().cellSize = {2, 2, 0};
  gridObject.transform().SetPosition({10, 0, 0});
  GameObject& fogObject = GameObject::Create("Fog", &gridObject.transform());
  auto& fog = fogObject.AddComponent<Tilemap>();
  fog.palette = {{"v", "void", nullptr, Color::white()}, {"w", "water", nullptr, Color::white()}};
  // Rows are listed from the top down and origin is the cell of the bottom left character. "v.v"
  // is therefore row 0 and "vvw" row 1, with columns -1 to 1; the w lands in cell (1, 1).
  fog.rows = {"vvw", "v.v"};
  fog.origin = {-1, 0};
  engine_->RunFrame();

  struct Case {
    Vector3 world;
    Vector3Int cell;
    const char* tile;
  } cases[] = {
      {{10.5f, 0.5f, 0}, {0, 0, 0}, nullptr},  // the hole in the bottom row
      {{9.9f, 0.1f, 0}, {-1, 0, 0}, "void"},
      {{14.1f, 2.1f, 0}, {2, 1, 0}, nullptr},  // right of the top row
      {{13.9f, 3.9f, 0}, {1, 1, 0}, "water"},
      {{8.0f, -0.1f, 0}, {-1, -1, 0}, nullptr},
  };
  for (const auto& c : cases) {
    // The grid starts at x 10 with cells of 2, and the division rounds down, not towards zero: 9.9
    // gives -0.05 and so cell -1, while 13.9 gives 1.95 and cell 1.
    const Vector3Int cell = fog.WorldToCell(c.world);
    EXPECT_EQ(cell, c.cell) << c.world.x << "," << c.world.y;
    const Tile* t = fog.GetTile(cell);
    EXPECT_EQ(t ? t->name : std::string("none"), c.tile ? c.tile : "none");
    EXPECT_EQ(fog.HasTile(cell), c.tile != nullptr);
  }
  // The centre is half a cell in from the corner: 10 + 1.5 * 2 = 13 and 1.5 * 2 = 3.
  ExpectNear(fog.GetCellCenterWorld({1, 1, 0}), {13, 3, 0});
  ExpectNear(velmora_test::ComponentOf<Grid>(gridObject).GetCellCenterWorld({0, 0, 0}), {11, 1, 0});

  fog.SetTile({-1, 0, 0}, nullptr);  // a revealed cell
  EXPECT_FALSE(fog.HasTile({-1, 0, 0}));
  // This cell lies outside the listed rows, so the map must accept tiles beyond its initial area.
  fog.SetTile({5, 5, 0}, fog.FindTile("water"));
  EXPECT_EQ(fog.GetTile({5, 5, 0})->name, "water");
}

TEST_F(WorldTest, PointAndLineTestsReportTheTaggedCollider) {
  Box("World", "World", {0, 0, 0}, {100, 100}, /*trigger=*/true);
  Box("Rock", "Obstacle", {5, 0, 0}, {2, 2});
  Box("Tower", "Castle", {0, 8, -1}, {2, 2});
  GameObject& hero = Box("Player", "Player", {0, 0, 0}, {1, 1});

  // Triggers count for point queries: (20, 20) finds the World box. (5, 0.5) lies in both World
  // and Rock, and Rock is reported.
  struct PointCase {
    Vector2 p;
    const char* tag;
  } points[] = {
      {{5, 0.5f}, "Obstacle"}, {{20, 20}, "World"}, {{0, 8}, "Castle"}, {{200, 0}, nullptr}};
  for (const auto& c : points) {
    Collider2D* hit = Physics2D::OverlapPoint(c.p);
    EXPECT_EQ(hit ? hit->tag() : std::string("none"), c.tag ? c.tag : "none") << c.p.x;
  }

  // Distances run to the near edge of the box: the rock starts at 5 - 1 = 4 and the tower at 8 - 1
  // = 7.
  struct LineCase {
    Vector2 from, to;
    const char* tag;
    float distance;
  } lines[] = {
      {{0, 0}, {10, 0}, "Obstacle", 4},  // the hero's own collider and the trigger do not count
      {{0, 0}, {0, 20}, "Castle", 7},
      {{0, 0}, {-10, 0}, nullptr, 0},
      {{0, 0}, {3.5f, 0}, nullptr, 0},  // ends before the rock
  };
  for (const auto& c : lines) {
    const RaycastHit2D hit = Physics2D::Linecast(c.from, c.to);
    EXPECT_EQ(hit ? hit.collider->tag() : std::string("none"), c.tag ? c.tag : "none") << c.to.x;
    if (c.tag) {
      EXPECT_NEAR(hit.distance, c.distance, 1e-3);
    }
  }
  // A disabled collider is not there.
  auto* rock = GameObject::FindComponent<BoxCollider2D>("Rock");
  ASSERT_NE(rock, nullptr);
  rock->SetEnabled(false);
  // The line still runs through the World trigger, which does not count as a hit.
  EXPECT_FALSE(Physics2D::Linecast({0, 0}, {10, 0}));
  (void)hero;
}

TEST_F(WorldTest, LineTestsCrossTileMapCells) {
  GameObject& gridObject = GameObject::Create("Grid");
  gridObject.AddComponent<Grid>();
  GameObject& walls = GameObject::Create("Walls", &gridObject.transform());
  walls.SetTag("Wall");
  auto& map = walls.AddComponent<Tilemap>();
  map.palette = {{"#", "mountain", nullptr, Color::white()}};
  map.rows = {"....#", ".....", "..#.."};
  walls.AddComponent<TilemapCollider2D>();
  engine_->RunFrame();
  // The bottom row has its # in column 2, so a line at y 0.5 meets the wall at x 2. The middle row
  // is empty, which is why the same line at y 1.5 gets through.
  RaycastHit2D hit = Physics2D::Linecast({0.5f, 0.5f}, {4.5f, 0.5f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->tag(), "Wall");
  EXPECT_NEAR(hit.point.x, 2, 1e-3);
  EXPECT_FALSE(Physics2D::Linecast({0.5f, 1.5f}, {4.5f, 1.5f}));
  // The line climbs 1 over 4 units and reaches x 4 at y 2.375, inside the # cell of the top row.
  EXPECT_TRUE(Physics2D::Linecast({0.5f, 1.5f}, {4.5f, 2.5f}));  // diagonal into the top wall
  EXPECT_EQ(Physics2D::OverlapPoint({4.5f, 2.5f})->tag(), "Wall");
}

// Keeps the names of entering objects in order and counts presses, so a repeated or spurious
// callback shows up as an extra entry.
struct EnterRecorder : Component, ITriggerEnter2DHandler, IMouseDownHandler {
  std::vector<std::string> entered;
  int presses = 0;
  void OnTriggerEnter2D(Collider2D& other) override {
    entered.push_back(other.gameObject().name());
  }
  void OnMouseDown() override { ++presses; }
};

TEST_F(WorldTest, TriggersReportEachEntryOnceAndPressesReachColliders) {
  GameObject& area = Box("World", "World", {0, 0, 0}, {10, 10}, true);
  auto& rec = area.AddComponent<EnterRecorder>();
  GameObject& hero = Box("Player", "Player", {20, 0, 0}, {1, 1});
  hero.AddComponent<Rigidbody2D>();
  Box("Statue", "Untagged", {3, 3, 0}, {1, 1});  // no body: never reported
  engine_->Step(2);
  EXPECT_TRUE(rec.entered.empty());
  hero.transform().SetPosition({4, 0, 0});
  // The hero stays inside for all three steps, yet just the first may report it.
  engine_->Step(3);
  EXPECT_EQ(rec.entered, std::vector<std::string>{"Player"});
  hero.transform().SetPosition({20, 0, 0});
  // This frame lets the engine see the hero outside; without it, the move back in would look like
  // one unbroken stay.
  engine_->RunFrame();
  hero.transform().SetPosition({0, 0, 0});
  engine_->RunFrame();
  EXPECT_EQ(rec.entered, (std::vector<std::string>{"Player", "Player"}));

  GameObject& camObject = GameObject::Create("Camera");
  camObject.AddComponent<Camera>();
  // 144 pixels right of the centre at 72 per unit is world x 2. The second press, at (10, 10), is
  // about 8.75 units left of the centre, past the area's edge at 5.
  Physics2D::SendMouseDown({640 + 72 * 2, 360});  // world (2, 0): inside the area
  EXPECT_EQ(rec.presses, 1);
  Physics2D::SendMouseDown({10, 10});  // outside everything
  EXPECT_EQ(rec.presses, 1);
}

constexpr const char* kFigure = R"({
  "parameters": [{"name": "Ready", "type": "bool"}, {"name": "State", "type": "int"},
                 {"name": "Charge", "type": "int"}, {"name": "Speed", "type": "float", "default": 1},
                 {"name": "Attack", "type": "trigger"}, {"name": "Slash", "type": "trigger"}],
  "states": [{"name": "Idle", "clip": "Idle", "length": 1.0, "loop": true},
             {"name": "Ready", "clip": "Ready", "length": 0.5, "loop": true},
             {"name": "Attack", "clip": "Attack", "length": 0.6, "next": "Ready"},
             {"name": "Dead", "clip": "", "length": 0}],
  "default": "Idle",
  "transitions": [
    {"from": "Any", "to": "Dead", "conditions": [{"param": "State", "op": "==", "value": 9}]},
    {"from": "Ready", "to": "Attack", "conditions": [{"param": "Attack"}]},
    {"from": "Idle", "to": "Ready", "conditions": [{"param": "Ready"}]},
    {"from": "Ready", "to": "Idle", "conditions": [{"param": "Ready", "op": "not"}]}]
})";

TEST_F(WorldTest, AnimatorFollowsParametersAndReportsClipLengths) {
  std::string error;
  auto data = AnimatorController::Parse(kFigure, "figure", &error);
  ASSERT_TRUE(data) << error;
  GameObject& o = GameObject::Create("PlayerSkin");
  auto& anim = o.AddComponent<Animator>();
  anim.SetController(data);
  EXPECT_EQ(anim.currentState(), "Idle");
  EXPECT_FLOAT_EQ(anim.currentClipLength(), 1.0f);
  EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 1.0f);

  anim.SetTrigger("Attack");  // no transition from Idle: the trigger waits until reset or used
  EXPECT_EQ(anim.currentState(), "Idle");
  // Left pending, the trigger would fire as soon as the next line enters Ready, and the state
  // would be Attack instead.
  anim.ResetTrigger("Attack");
  anim.SetBool("Ready", true);
  EXPECT_TRUE(anim.GetBool("Ready"));
  // No frame has run since SetBool: setting a parameter evaluates the transitions at once.
  EXPECT_EQ(anim.currentState(), "Ready");
  anim.SetInteger("Charge", 1);
  anim.SetTrigger("Attack");
  EXPECT_EQ(anim.currentState(), "Attack");
  EXPECT_FLOAT_EQ(anim.currentClipLength(), 0.6f);
  EXPECT_EQ(anim.GetInteger("Charge"), 1);
  // The clip plays out on the clock and hands over to its next state.
  engine_->Advance(0.5);
  EXPECT_EQ(anim.currentState(), "Attack");
  // 0.5 + 0.2 = 0.7 seconds is past the clip's 0.6. The Ready parameter is still true, so the
  // state does not fall through to Idle.
  engine_->Advance(0.2);
  EXPECT_EQ(anim.currentState(), "Ready");

  // The transition from Any applies in whatever state the figure is, here Ready.
  anim.SetInteger("State", 9);
  EXPECT_EQ(anim.currentState(), "Dead");
  EXPECT_FLOAT_EQ(anim.currentClipLength(), 0.f);  // nothing plays: no wait
  anim.SetBool("Missing", true);                   // logged, ignored
  EXPECT_FALSE(anim.GetBool("Missing"));
}

TEST_F(WorldTest, BrokenAnimatorDataIsRefusedWithTheReason) {
  struct Case {
    const char* json;
    const char* reason;
  } cases[] = {
      {"[]", "not a JSON object"},
      {R"({"states": []})", "no states"},
      {R"({"states": [{"name": "A", "next": "B"}]})", "\"B\" does not exist"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
          "conditions": [{"param": "X"}]}]})",
       "missing parameter \"X\""},
      {R"({"parameters": [{"name": "P", "type": "text"}], "states": [{"name": "A"}]})",
       "unknown type"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AnimatorController::Parse(c.json, "bad", &error));
    // The reason is matched as a part of the message, so the text around it may change without
    // breaking the test.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace engine::world
