// The world screen from its scene file against recording peers: the special tiles become labels
// and an enter button, castles open their screen with the stored values, a hunting location's
// window shows and refreshes its counters, the fog opens next to explored land and reports the
// whole explored list, taps walk the hero or are refused by obstacles, the camera drag stops at
// its bounds, and a party pushed over the socket shows markers while the hero's cell is reported
// at most once per two seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ComponentOf.h"
#include "GameFixture.h"
#include "HttpPeer.h"
#include "PumpUntil.h"
#include "SeedWorld.h"
#include "WsPeer.h"
#include "client/app/GameComponents.h"
#include "client/core/Configuration.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/core/ScenesManager.h"
#include "client/net/APIManager.h"
#include "client/net/WebsoketManager.h"
#include "client/world/FogController.h"
#include "client/world/GlobalLocationInfo.h"
#include "client/world/MapHelpers.h"
#include "client/world/MoveWorldCamera.h"
#include "client/world/WorldCharacter.h"
#include "client/world/WorldController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gfx/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/world/Camera.h"
#include "engine/world/Collider2D.h"
#include "engine/world/Grid.h"
#include "engine/world/SpriteRenderer.h"
#include "protocol/Json.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vector3;
using velmora::MainController;
using velmora_test::PeerAnswer;
using velmora_test::SeenRequest;

// The hero starts on cell (-6, -4), which the scene and the server have explored with the cells
// within 2 of it.
const char* kTiles = R"([
  {"id":1,"position":{"x":-6,"y":-4},"name":"Harrowgate","enabled":true,"type":0,"vendorId":1,
   "backgroundId":1,"locationLvl":1},
  {"id":3,"position":{"x":-7,"y":-2},"name":"Tinker's Wagon","enabled":true,"type":1,
   "vendorId":3,"backgroundId":3,"locationLvl":1},
  {"id":10,"position":{"x":-5,"y":-4},"name":"Rat Warrens","enabled":true,"type":2,
   "winPlayer":3,"countForWin":20,"backgroundId":10,"locationLvl":4},
  {"id":11,"position":{"x":-4,"y":-3},"name":"Whispering Reeds","enabled":true,"type":2,
   "countForWin":30,"backgroundId":11,"locationLvl":5},
  {"id":12,"position":{"x":-8,"y":-6},"name":"Old Burrow","enabled":true,"type":2,
   "countForWin":30,"backgroundId":12,"locationLvl":1},
  {"id":20,"position":{"x":-3,"y":-4},"name":"Sunken Vault","enabled":false,"type":2,
   "countForWin":10,"backgroundId":20,"locationLvl":3}])";

class WorldScreen : public testing::Test {
 protected:
  void SetUp() override { Open(); }
  void Open() {
    velmora::RegisterGameComponents();
    velmora_test::ResetGameState();
    const fs::path content = fs::path(VELMORA_SOURCE_DIR) / "content";
    velmora::Configuration::serverURL = http_.BaseUrl();
    velmora::Configuration::serverWS = ws_.Url();
    velmora::FireAuth::VelmoraToken = "tok-1";
    velmora::FireAuth::id = "acc-1";
    auto hero = std::make_shared<velmora::VelmoraCharacter>();
    hero->accountId = "acc-1";
    hero->lvl = 3;
    hero->name = "Wren";
    hero->avatarId = 1;
    // The hero was named on an earlier visit: no rename window covers the map.
    engine::PlayerPrefs::SetString("isFirstSign", "false");
    engine::PlayerPrefs::SetInt("LevelUp", 3);
    MainController::character = hero;
    engine::EngineOptions options;
    options.contentRoot = content;
    engine_.emplace(options);
    // Input, presses on colliders and trigger contacts, as the game runs them.
    engine::render::Attach(*engine_, /*withAudioDevice=*/false);
    engine_->LoadSceneNow("World");
    holder_ = &GameObject::Create("ResourceManger");
    holder_->SetTag("ResourceManger");
    engine::Object::DontDestroyOnLoad(*holder_);
    holder_->AddComponent<velmora::APIManager>();
    socket_ = &holder_->AddComponent<velmora::WebsoketManager>();
    // The screen's components ask for the tiles and the fog when they start.
    engine_->Step(1);
    ASSERT_TRUE(Frames([&] { return Controller().worldTileInfos.has_value(); }));
    ASSERT_TRUE(Frames([&] { return Requests("/world/getTilesFog").size() == 1; }));
    if (holdFog_) {
      engine_->Step(2);
      ASSERT_TRUE(Frames([&] { return http_.HeldCount() == 1; }));
    } else {
      // The peer has the request; its answer still crosses a real socket.
      const std::size_t side = 2 * static_cast<std::size_t>(explored_) + 1;
      ASSERT_TRUE(Frames([&] {
        return velmora::FogController::fogTiles &&
               velmora::FogController::fogTiles->size() >= side * side;
      }));
      engine_->Step(2);
    }
  }
  void TearDown() override {
    engine::render::Detach();
    engine_.reset();
    velmora_test::ResetGameState();
  }

  std::optional<PeerAnswer> Answer(const SeenRequest& r) {
    const auto path = r.target.substr(0, r.target.find('?'));
    if (path == "/world/getTiles") return PeerAnswer{200, tilesJson_};
    if (path == "/world/getTilesFog") {
      if (holdFog_) return std::nullopt;
      return PeerAnswer{200, ExploredJson()};
    }
    if (path == "/world/getTile") {
      std::lock_guard lock(mutex_);
      return PeerAnswer{200, R"({"id":10,"position":{"x":-5,"y":-4},"name":"Rat Warrens",)"
                             R"("enabled":true,"type":2,"winPlayer":)" +
                                 std::to_string(wins_) +
                                 R"(,"countForWin":20,"backgroundId":10,"locationLvl":4})"};
    }
    return PeerAnswer{200, "true"};
  }

  // The server's explored square around the start, as GetWorldTilesFog answers it.
  std::string ExploredJson() const {
    std::string cells = "[";
    for (int y = -4 - explored_; y <= -4 + explored_; ++y)
      for (int x = -6 - explored_; x <= -6 + explored_; ++x)
        cells += std::string(cells.size() > 1 ? "," : "") + "{\"x\":" + std::to_string(x) +
                 ",\"y\":" + std::to_string(y) + ",\"z\":0}";
    return cells + "]";
  }
  bool Frames(const std::function<bool()>& done) {
    return velmora_test::PumpUntil([&] { engine_->RunFrame(); }, done);
  }
  // Frames for real I/O while the virtual clock stands still; gives up after `limit`.
  bool Io(const std::function<bool()>& done,
          std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const float scale = engine::Time::timeScale();
    engine::Time::SetTimeScale(0);
    const bool ok = velmora_test::PumpUntil([&] { engine_->RunFrame(); }, done, limit);
    engine::Time::SetTimeScale(scale);
    return ok;
  }
  std::vector<SeenRequest> Requests(const std::string& path) const {
    std::vector<SeenRequest> out;
    for (auto& r : http_.Seen())
      if (r.target.rfind(path + "?", 0) == 0) out.push_back(r);
    return out;
  }
  velmora::WorldController& Controller() {
    GameObject* world = GameObject::Find("World");
    EXPECT_NE(world, nullptr);
    return *world->GetComponent<velmora::WorldController>();
  }
  GameObject& Object(const std::string& path) {
    GameObject* o = GameObject::FindByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  engine::world::Tilemap& Layer(const std::string& name) {
    return *Object("World/" + name).GetComponent<engine::world::Tilemap>();
  }
  // The screen point of a cell's centre.
  engine::Vector2 CellPoint(int x, int y) {
    const Vector3 w = Layer("Ground").GetCellCenterWorld({x, y, 0});
    const Vector3 s = engine::world::Camera::main()->WorldToScreenPoint(w);
    return {s.x, s.y};
  }
  void Tap(engine::Vector2 p) {
    engine::Input::QueuePointerMove(p);
    engine::Input::QueuePointerButton(0, true);
    engine::Input::QueuePointerButton(0, false);
    engine_->RunFrame();
  }
  Vector3 Hero() { return Object("Player").transform().position(); }
  // Runs frames until the hero stands still.
  void Walk() {
    auto* walker = Object("Player").GetComponent<velmora::WorldCharacter>();
    for (int i = 0; i < 2000; ++i) {
      const Vector3 h = Hero();
      if (std::fabs(h.x - walker->target.x) < 1e-3f && std::fabs(h.y - walker->target.y) < 1e-3f)
        return;
      engine_->RunFrame();
    }
    ADD_FAILURE() << "the hero did not arrive";
  }

  velmora_test::HttpPeer http_{[this](const SeenRequest& r) {
    return Answer(r);
  }};
  velmora_test::WsPeer ws_;
  std::mutex mutex_;
  int wins_ = 3;
  // What the peer serves; set before SetUp by a test that wants the seed world.
  std::string tilesJson_ = kTiles;
  int explored_ = 2;
  bool holdFog_ = false;  // the explored list is held back until the test releases it
  std::optional<engine::Engine> engine_;
  GameObject* holder_ = nullptr;
  velmora::WebsoketManager* socket_ = nullptr;
};

TEST_F(WorldScreen, TilesBecomeLevelColouredLabelsAndTheHerosCastleShowsTheEnterButton) {
  GameObject& labels = Object("World/Labels");
  std::map<std::string, std::string> sprites;
  for (GameObject* label : labels.childObjects()) {
    auto* r = label->GetComponent<engine::world::SpriteRenderer>();
    ASSERT_TRUE(r && r->sprite);
    sprites[label->name()] = r->sprite->id;
  }
  EXPECT_EQ(sprites.size(), 6u);
  EXPECT_EQ(sprites["Harrowgate"], "world/map/castle");
  EXPECT_EQ(sprites["Tinker's Wagon"], "world/map/vendor");
  EXPECT_EQ(sprites["Rat Warrens"], "world/map/hunting");           // one above the hero
  EXPECT_EQ(sprites["Whispering Reeds"], "world/map/hunting_red");  // two above
  EXPECT_EQ(sprites["Old Burrow"], "world/map/hunting_grey");       // two below
  EXPECT_EQ(sprites["Sunken Vault"], "world/map/hunting");          // disabled, still labelled
  ASSERT_TRUE(MainController::PlayerPosition);
  EXPECT_EQ(MainController::PlayerPosition->x, -6);
  EXPECT_EQ(MainController::PlayerPosition->y, -4);

  // The hero stands on the castle: the enter button shows the castle picture and opens it.
  GameObject& button = Object("Canvas/LoadLocationButton");
  EXPECT_TRUE(button.activeSelf());
  EXPECT_EQ(velmora_test::ComponentOf<engine::ui::Image>(button).sprite->id, "world/map/enter_2");
  Controller().OpenLocation();
  engine_->RunFrame();
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Castle");
  EXPECT_EQ(engine::PlayerPrefs::GetString("PreviousScene"), "World");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("VendorId"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("backgroundId"), 1);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("lastLocationId"), 1.0f);
}

TEST_F(WorldScreen, AHuntingLocationsWindowShowsItsWinsAndRefreshesThemEveryTwoSeconds) {
  Tap(CellPoint(-5, -4));
  Walk();
  GameObject& button = Object("Canvas/LoadLocationButton");
  ASSERT_TRUE(button.activeSelf());
  EXPECT_EQ(velmora_test::ComponentOf<engine::ui::Image>(button).sprite->id, "world/map/enter_0");
  Controller().OpenLocation();
  GameObject& window = Object("Canvas/LocationInfoWindow");
  ASSERT_TRUE(window.activeSelf());
  auto* info = window.GetComponent<velmora::GlobalLocationInfo>();
  EXPECT_EQ(info->_locationId, 10);
  EXPECT_EQ(
      velmora_test::ComponentOf<engine::ui::Text>(Object("Canvas/LocationInfoWindow/Title")).text,
      "Rat Warrens");
  ASSERT_TRUE(Frames([&] { return info->text->text == "3 / 20"; }));
  EXPECT_FLOAT_EQ(info->WinCountSlider->maxValue, 20);
  EXPECT_FLOAT_EQ(info->WinCountSlider->value, 3);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("backgroundId"), 10);
  // The window's refresh loop started when it was shown, before the id was set, so it ended; a
  // second showing keeps asking every two seconds.
  window.SetActive(false);
  window.SetActive(true);
  {
    std::lock_guard lock(mutex_);
    wins_ = 4;
  }
  // (Network waits run with the virtual clock stopped, so the loop's pauses pass only in Step.)
  ASSERT_TRUE(Io([&] { return info->text->text == "4 / 20"; }));
  const auto asked = Requests("/world/getTile").size();
  engine_->Step(60);  // one second: no new ask
  Io([&] { return Requests("/world/getTile").size() > asked; }, std::chrono::milliseconds(300));
  EXPECT_EQ(Requests("/world/getTile").size(), asked);
  engine_->Step(70);  // past two seconds: the next ask
  EXPECT_TRUE(Io([&] { return Requests("/world/getTile").size() == asked + 1; }));
  window.SetActive(false);
  engine_->Step(180);  // a hidden window asks no more
  Io([&] { return Requests("/world/getTile").size() > asked + 1; }, std::chrono::milliseconds(300));
  EXPECT_EQ(Requests("/world/getTile").size(), asked + 1);
}

TEST_F(WorldScreen, TheFogOpensNextToExploredLandAndEachReportCarriesTheWholeList) {
  engine::world::Tilemap& fog = Layer("Fog");
  // The server's 25 cells are explored, the cell east of them is not.
  EXPECT_FALSE(fog.HasTile({-4, -4, 0}));
  EXPECT_TRUE(fog.HasTile({-3, -4, 0}));
  GameObject& window = Object("Canvas/OpenTileWindow");
  auto* name = Object("Canvas/OpenTileWindow/LocationName").GetComponent<engine::ui::Text>();

  // Two cells out is not next to explored land.
  Tap(CellPoint(-2, -4));
  EXPECT_FALSE(window.activeSelf());
  // A diagonal neighbour of explored land is not either.
  Tap(CellPoint(-3, -1));
  EXPECT_FALSE(window.activeSelf());

  Tap(CellPoint(-3, -4));
  ASSERT_TRUE(window.activeSelf());
  EXPECT_EQ(name->text, "Sunken Vault");  // disabled, but named all the same
  auto* controller = Object("World/Fog").GetComponent<velmora::FogController>();
  // Explore is pressed with the pointer: the release under the closing window belongs to the
  // button, so it opens no other cell and walks the hero nowhere.
  const Vector3 before = Hero();
  const auto r = engine::ui::UiSystem::ScreenRect(
      static_cast<engine::RectTransform&>(Object("Canvas/OpenTileWindow/Explore").transform()));
  Tap({r.x + r.width / 2, r.y + r.height / 2});
  EXPECT_FALSE(window.activeSelf());
  engine_->Step(20);
  EXPECT_EQ(Hero(), before);
  EXPECT_FALSE(fog.HasTile({-3, -4, 0}));
  ASSERT_TRUE(Frames([&] { return Requests("/world/updateTiles").size() == 1; }));

  // The next cell has no location: the window keeps the last name.
  Tap(CellPoint(-2, -4));
  ASSERT_TRUE(window.activeSelf());
  EXPECT_EQ(name->text, "Sunken Vault");
  controller->DelteTile();
  ASSERT_TRUE(Frames([&] { return Requests("/world/updateTiles").size() == 2; }));
  const auto list = velmora::DecodeList<velmora::TileCell>(Requests("/world/updateTiles")[1].body);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 27u);
  EXPECT_EQ(list->back()->x, -2);
  EXPECT_EQ(Requests("/world/updateTiles")[1].Header("Content-Type").value_or(""),
            "application/json");
  // The soft edge now lies on the newly explored cells.
  EXPECT_TRUE(Layer("FogEdge").HasTile({-2, -4, 0}));
  EXPECT_FALSE(Layer("FogEdge").HasTile({-6, -4, 0}));
}

TEST_F(WorldScreen, TapsWalkTheHeroUnlessSomethingStandsInTheWay) {
  const Vector3 start = Hero();
  // Into the fog: the fog layer's collider takes the tap or blocks the way.
  Tap(CellPoint(-2, -4));
  engine_->Step(30);
  EXPECT_EQ(Hero(), start);
  // Within explored land the hero walks there, faces the way and stores where it stands.
  Tap(CellPoint(-8, -4));
  engine_->Step(2);
  auto* animator = Object("Player").GetComponent<engine::world::Animator>();
  EXPECT_TRUE(animator->GetBool("LEFT"));
  EXPECT_FALSE(animator->GetBool("RIGHT"));
  Walk();
  EXPECT_EQ(Layer("Ground").WorldToCell(Hero()), (engine::Vector3Int{-8, -4, 0}));
  EXPECT_FALSE(animator->GetBool("LEFT"));
  EXPECT_NE(engine::PlayerPrefs::GetString("WorldPosition").find("\"x\":"), std::string::npos);
  // A tap on the hero's bar is the bar's, not the map's.
  const auto before = Hero();
  GameObject& bar = Object("Canvas/TopBar");
  const auto r =
      engine::ui::UiSystem::ScreenRect(static_cast<engine::RectTransform&>(bar.transform()));
  Tap({r.x + r.width / 2, r.y + r.height / 2});
  engine_->Step(30);
  EXPECT_EQ(Hero(), before);
}

TEST_F(WorldScreen, TheCameraDragStopsAtItsBounds) {
  GameObject& camera = Object("Main Camera");
  auto drag = [&](engine::Vector2 from, engine::Vector2 to) {
    engine::Input::QueuePointerMove(from);
    engine::Input::QueuePointerButton(0, true);
    engine_->RunFrame();
    for (int i = 1; i <= 8; ++i) {
      engine::Input::QueuePointerMove(
          {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
      engine_->RunFrame();
    }
    engine::Input::QueuePointerButton(0, false);
    engine_->RunFrame();
  };
  // Each drag moves the pointer 12.5 pixels a frame (0.19 world units); a frame's move that
  // would reach a bound is dropped, so the camera ends within one such step of it.
  const float step = 12.5f * 2 * 5.4f / 720;
  for (int i = 0; i < 12; ++i) drag({600, 360}, {700, 360});  // pulls the map right: camera left
  EXPECT_GT(camera.transform().position().x, velmora::MoveWorldCamera::leftSide);
  EXPECT_LT(camera.transform().position().x, velmora::MoveWorldCamera::leftSide + step + 1e-3f);
  // The camera starts clamped onto its bottom bound; a drag further down is dropped.
  for (int i = 0; i < 3; ++i) drag({1000, 200}, {1000, 300});
  EXPECT_FLOAT_EQ(camera.transform().position().y, velmora::MoveWorldCamera::down);
  for (int i = 0; i < 20; ++i) drag({1000, 300}, {1000, 200});  // camera up to its top
  EXPECT_LT(camera.transform().position().y, velmora::MoveWorldCamera::top);
  EXPECT_GT(camera.transform().position().y, velmora::MoveWorldCamera::top - step - 1e-3f);
  // One big move in a frame that would cross the bound is dropped whole.
  const Vector3 near = camera.transform().position();
  drag({1000, 400}, {1000, 0});
  EXPECT_FLOAT_EQ(camera.transform().position().y, near.y);
  EXPECT_FLOAT_EQ(camera.transform().position().z, velmora::MoveWorldCamera::cameraZ);
  // While a window is open the map is frozen.
  Object("Canvas/LocationInfoWindow").SetActive(true);
  const Vector3 frozen = camera.transform().position();
  drag({1000, 200}, {1000, 400});
  EXPECT_EQ(camera.transform().position(), frozen);
}

TEST_F(WorldScreen, APushedPartyShowsMarkersAndTheHerosCellIsReportedAtMostEveryTwoSeconds) {
  socket_->AuthWs();
  ASSERT_TRUE(Io([&] { return !ws_.Received().empty(); }));
  const std::string party =
      R"({"command":"UPDATE","code":"PARTY_UPDATE","party":{"partyId":"p1","leaderId":"acc-1",)"
      R"("partyMembers":{"acc-1":{"name":"Wren","avatarId":1,"accepted":true,)"
      R"("position":{"x":0,"y":0}},"acc-2":{"name":"Kael","avatarId":2,"accepted":true,)"
      R"("position":{"x":-7,"y":-5}},"acc-3":{"name":"Invited","avatarId":3,"accepted":false}}}})";
  ws_.SendText(party);
  ASSERT_TRUE(Io([&] { return MainController::Party != nullptr; }));
  engine_->RunFrame();
  GameObject& layer = Object("Canvas/PartyMarkers");
  ASSERT_EQ(layer.childObjects().size(), 1u);  // the accepted other member only
  GameObject* marker = layer.childObjects()[0];
  EXPECT_EQ(marker->transform().localScale(), (Vector3{0.5f, 0.5f, 1}));
  auto* label = marker->GetComponentInChildren<engine::ui::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Kael");
  // The marker stands where the member's cell is seen.
  const auto r =
      engine::ui::UiSystem::ScreenRect(static_cast<engine::RectTransform&>(marker->transform()));
  const auto cell = CellPoint(-7, -5);
  EXPECT_NEAR(r.x + r.width / 2, cell.x, 1.5f);
  EXPECT_NEAR(r.y + r.height / 2, cell.y, 1.5f);

  // The server holds (0, 0) for the hero, who stands on (-6, -4): one report, then a pause.
  // Network waits run with the virtual clock stopped, so no pause can end while they wait.
  ASSERT_TRUE(Io([&] { return Requests("/clan/updatePosition").size() == 1; }));
  EXPECT_EQ(velmora::Decode<velmora::WorldPosition>(Requests("/clan/updatePosition")[0].body)->x,
            -6);
  engine_->Step(60);  // one second
  Io([&] { return Requests("/clan/updatePosition").size() > 1; }, std::chrono::milliseconds(300));
  EXPECT_EQ(Requests("/clan/updatePosition").size(), 1u);
  engine_->Step(65);
  ASSERT_TRUE(Io([&] { return Requests("/clan/updatePosition").size() == 2; }));

  // A member who left loses the marker; leaving the party clears them all.
  ws_.SendText(
      R"({"command":"UPDATE","code":"PARTY_UPDATE","party":{"partyId":"p1",)"
      R"("partyMembers":{"acc-1":{"name":"Wren","accepted":true,"position":{"x":-6,"y":-4}},)"
      R"("acc-3":{"name":"Mira","avatarId":3,"accepted":true,"position":{"x":-5,"y":-5}}}}})");
  ASSERT_TRUE(Io([&] {
    return MainController::Party && MainController::Party->partyMembers &&
           MainController::Party->partyMembers->Contains("acc-3") &&
           (*MainController::Party->partyMembers->Find("acc-3"))->accepted;
  }));
  engine_->Step(2);
  ASSERT_EQ(layer.childObjects().size(), 1u);
  EXPECT_EQ(layer.childObjects()[0]->GetComponentInChildren<engine::ui::Text>()->text, "Mira");
  const auto reports = Requests("/clan/updatePosition").size();
  engine_->Step(180);
  Io([&] { return Requests("/clan/updatePosition").size() > reports; },
     std::chrono::milliseconds(300));
  EXPECT_EQ(Requests("/clan/updatePosition").size(), reports) << "the server's copy is current";
  MainController::Party = nullptr;
  engine_->Step(2);
  EXPECT_TRUE(layer.childObjects().empty());
}

TEST_F(WorldScreen, AVendorOpensItsScreenWithItsStoredValues) {
  Tap(CellPoint(-7, -2));
  Walk();
  GameObject& button = Object("Canvas/LoadLocationButton");
  ASSERT_TRUE(button.activeSelf());
  EXPECT_EQ(velmora_test::ComponentOf<engine::ui::Image>(button).sprite->id, "world/map/enter_1");
  // A press on the hero's own cell (beside the hero: a press on the hero's own collider is not
  // the map's) asks first; the confirmation enters.
  const auto p = CellPoint(-7, -2);
  Tap({p.x + 8, p.y + 8});
  ASSERT_TRUE(Object("Canvas/AskWindowOpenLocation").activeSelf());
  EXPECT_EQ(
      velmora_test::ComponentOf<engine::ui::Text>(Object("Canvas/AskWindowOpenLocation/Question"))
          .text,
      "Enter Tinker's Wagon?");
  const auto r = engine::ui::UiSystem::ScreenRect(static_cast<engine::RectTransform&>(
      Object("Canvas/AskWindowOpenLocation/Enter").transform()));
  Tap({r.x + r.width / 2, r.y + r.height / 2});
  engine_->RunFrame();
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Vendor");
  EXPECT_EQ(engine::PlayerPrefs::GetString("PreviousScene"), "World");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("VendorId"), 3);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("lastLocationId"), 3.0f);
}

TEST_F(WorldScreen, ADisabledLocationHidesTheEnterButtonAndATapOnItDoesNothing) {
  auto& controller = Controller();
  ASSERT_TRUE(controller.location);  // the castle under the hero
  auto* fog = Object("World/Fog").GetComponent<velmora::FogController>();
  fog->tilePos = {-3, -4, 0};
  fog->DelteTile();
  Tap(CellPoint(-3, -4));
  Walk();
  EXPECT_EQ(Layer("Ground").WorldToCell(Hero()), (engine::Vector3Int{-3, -4, 0}));
  EXPECT_FALSE(Object("Canvas/LoadLocationButton").activeSelf());
  EXPECT_EQ(controller.location, nullptr);
  const auto p = CellPoint(-3, -4);
  Tap({p.x + 8, p.y + 8});
  engine_->Step(2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "World");
  EXPECT_FALSE(Object("Canvas/LocationInfoWindow").activeSelf());
  EXPECT_FALSE(Object("Canvas/AskWindowOpenLocation").activeSelf());
}

TEST_F(WorldScreen, TheKeyboardClosesWindowsRevealsAndEnters) {
  GameObject& window = Object("Canvas/LocationInfoWindow");
  window.SetActive(true);
  engine::Input::QueueKey(engine::KeyCode::Escape);
  engine_->RunFrame();
  EXPECT_FALSE(window.activeSelf());
  Tap(CellPoint(-3, -4));
  ASSERT_TRUE(Object("Canvas/OpenTileWindow").activeSelf());
  engine::Input::QueueKey(engine::KeyCode::Return);
  engine_->RunFrame();
  EXPECT_FALSE(Object("Canvas/OpenTileWindow").activeSelf());
  EXPECT_FALSE(Layer("Fog").HasTile({-3, -4, 0}));
  // The hero stands on Harrowgate: Return enters it.
  engine::Input::QueueKey(engine::KeyCode::Return);
  engine_->RunFrame();
  engine_->RunFrame();
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Castle");
}

TEST_F(WorldScreen, TouchingAFigureTaggedNpcAsksForABotBattleThroughTheScreenFlow) {
  auto& flow = GameObject::Create("GM_Controller");
  flow.AddComponent<velmora::ScenesManager>();
  auto& npc = GameObject::Create("Bandit");
  npc.SetTag("NPC");
  npc.transform().SetPosition({20, 20, 0});
  npc.AddComponent<engine::world::BoxCollider2D>().isTrigger = true;
  auto& walker = GameObject::Create("Scout");
  walker.transform().SetPosition({30, 30, 0});
  walker.AddComponent<engine::world::CircleCollider2D>().radius = 0.2f;
  walker.AddComponent<engine::world::Rigidbody2D>();
  walker.AddComponent<velmora::GlobalMapMove>();
  engine_->Step(2);
  velmora::WebsoketManager::OutgoingMessages.clear();
  walker.transform().SetPosition({20, 20, 0});
  engine_->Step(1);
  ASSERT_EQ(velmora::WebsoketManager::OutgoingMessages.size(), 1u);
  const std::string& sent = velmora::WebsoketManager::OutgoingMessages.front();
  EXPECT_NE(sent.find("BATTLE_REGISTRATION"), std::string::npos) << sent;
  EXPECT_NE(sent.find("ONE_TO_ONE_BOT"), std::string::npos) << sent;
  velmora::WebsoketManager::OutgoingMessages.clear();
}

// The server's explored list comes late: a cell revealed before it is merged into it, so the next
// report carries both.
class LateFogScreen : public WorldScreen {
 protected:
  void SetUp() override {
    holdFog_ = true;
    Open();
  }
};

TEST_F(LateFogScreen, ACellRevealedBeforeTheServersListArrivesIsKeptInIt) {
  auto* fog = Object("World/Fog").GetComponent<velmora::FogController>();
  // The scene itself paints the start square explored, so its edge can be opened at once.
  Tap(CellPoint(-3, -4));
  ASSERT_TRUE(Object("Canvas/OpenTileWindow").activeSelf());
  fog->DelteTile();
  ASSERT_TRUE(Frames([&] { return Requests("/world/updateTiles").size() == 1; }));
  EXPECT_EQ(velmora::DecodeList<velmora::TileCell>(Requests("/world/updateTiles")[0].body)->size(),
            1u);
  http_.ReleaseHeld({200, ExploredJson()});
  ASSERT_TRUE(Frames([&] {
    return velmora::FogController::fogTiles && velmora::FogController::fogTiles->size() == 26;
  }));
  EXPECT_FALSE(Layer("Fog").HasTile({-3, -4, 0}));
  Tap(CellPoint(-2, -4));
  ASSERT_TRUE(Object("Canvas/OpenTileWindow").activeSelf());
  fog->DelteTile();
  ASSERT_TRUE(Frames([&] { return Requests("/world/updateTiles").size() == 2; }));
  const auto list = velmora::DecodeList<velmora::TileCell>(Requests("/world/updateTiles")[1].body);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 27u);
  int early = 0;
  for (const auto& c : *list) early += c->x == -3 && c->y == -4;
  EXPECT_EQ(early, 1);
}

// The seed world with a wide explored square: every location there shows above the land, and a
// picture of the screen is written for the documentation.
class SeedWorldScreen : public WorldScreen {
 protected:
  void SetUp() override {
    tilesJson_ = velmora_test::LoadSeedWorld().tilesJson;
    explored_ = 14;
    Open();
    // The bar re-reads the character every frame.
    auto& hero = *MainController::character;
    hero.lvl = 8;
    hero.HP = 96;
    hero.maxHP = 130;
    hero.MP = 40;
    hero.maxMP = 55;
    hero.goldCount = 1250;
    hero.crystals = 12;
    hero.Exp = 420;
    hero.level = std::make_shared<velmora::Level>();
    hero.level->nexlevelexp = 900;
  }
};

TEST_F(SeedWorldScreen, LocationsOnExploredLandAreLabelledAboveIt) {
  engine::world::Tilemap& fog = Layer("Fog");
  int seen = 0;
  for (GameObject* label : Object("World/Labels").childObjects()) {
    const auto cell = Layer("Ground").WorldToCell(label->transform().position());
    if (std::abs(cell.x + 6) > 14 || std::abs(cell.y + 4) > 14) continue;
    EXPECT_FALSE(fog.HasTile(cell)) << label->name();
    ++seen;
  }
  EXPECT_GE(seen, 5);
  engine_->Step(2);
  EXPECT_EQ(
      velmora_test::ComponentOf<engine::ui::Text>(Object("Canvas/TopBar/HPPlayer/Value")).text,
      "96 / 130");
  EXPECT_EQ(velmora_test::ComponentOf<engine::ui::Text>(Object("Canvas/TopBar/Gold/Value")).text,
            "1250");
  EXPECT_EQ(
      velmora_test::ComponentOf<engine::ui::Text>(Object("Canvas/TopBar/EXPPlayer/Value")).text,
      "420 / 900");
  const fs::path shots = fs::path(VELMORA_BINARY_DIR) / "screenshots";
  fs::create_directories(shots);
  std::string error;
  EXPECT_TRUE(engine::render::SaveScreenshot((shots / "world-explored.png").string(), &error))
      << error;
}

}  // namespace
