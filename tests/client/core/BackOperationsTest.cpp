// The server operations the screen flow starts when the player goes back: they are sent although
// the screen that starts them is left in the same frame, and their answers still land.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "GameFixture.h"
#include "HttpPeer.h"
#include "PumpUntil.h"
#include "client/core/Configuration.h"
#include "client/core/CoreComponents.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/core/ScenesManager.h"
#include "client/core/SessionComponents.h"
#include "client/net/APIManager.h"
#include "client/net/NetComponents.h"
#include "engine/core/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/UiComponents.h"

namespace {

using engine::GameObject;
using velmora::MainController;

// Each test leaves a screen through BackFrom() and then runs frames until the effect shows. The
// screen has changed by then, so whatever still arrives was handled without the objects of the
// screen that started it.
class BackOperations : public velmora_test::GameTest {
 protected:
  // Registers these four groups without calling the base version. A test that needs components
  // from another group has to add its registration here.
  void RegisterComponents() override {
    engine::ui::RegisterUiComponents();
    velmora::RegisterCoreComponents();
    velmora::RegisterSessionComponents();
    velmora::RegisterNetComponents();
  }
  void SetUp() override {
    GameTest::SetUp();
    velmora::Configuration::serverURL = peer_.BaseUrl();
    velmora::FireAuth::id = "acc-1";
    velmora::FireAuth::VelmoraToken = "tok-1";
    Open("World");
    auto& holder = GameObject::Create("ResourceManger");
    holder.SetTag("ResourceManger");
    holder.AddComponent<velmora::APIManager>();
    // The request manager has to survive the change of screen: Back() starts the request and
    // leaves in the same frame, so a manager belonging to the old screen would be gone before the
    // answer.
    engine::Object::DontDestroyOnLoad(holder);
    MainController::character = std::make_shared<velmora::VelmoraCharacter>();
    // Back() goes to the screen stored here, which is why BackFrom() expects World each time.
    engine::PlayerPrefs::SetString("PreviousScene", "World");
  }
  void TearDown() override {
    velmora::Configuration::serverURL = savedURL_;
    GameTest::TearDown();
  }
  void BackFrom(const std::string& screen) {
    Open(screen);
    // The ScenesManager is created on the screen being left and is not kept, so the operation it
    // starts cannot rely on it afterwards.
    GameObject::Create("ScenesManager").AddComponent<velmora::ScenesManager>().Back();
    engine().Step(1);
    EXPECT_EQ(Scene(), "World");
  }
  bool Frames(const std::function<bool()>& done) {
    return velmora_test::PumpUntil([&] { engine().RunFrame(); }, done);
  }

  std::string savedURL_ = velmora::Configuration::serverURL;
  // Every request gets the same "true". The handler reads no member, so unlike a handler with a
  // changeable answer it needs no lock.
  velmora_test::HttpPeer peer_{[](const velmora_test::SeenRequest&) {
    return std::optional<velmora_test::PeerAnswer>(velmora_test::PeerAnswer{200, "true"});
  }};
};

TEST_F(BackOperations, TheAvatarIsSavedAndItsAnswerLandsAfterTheInventoryIsLeft) {
  // The starting value 6 differs from the 1 that the avatar becomes once the answer "true" is
  // handled, so the wait below cannot end before the answer has landed.
  MainController::character->avatarId = 6;
  // The answer sets the avatar the server confirmed; on loopback it may land in Back's own frame.
  BackFrom("Inventory");
  ASSERT_TRUE(Frames([&] { return MainController::character->avatarId == 1; }));
  ASSERT_EQ(peer_.SeenCount(), 1u);
  const auto request = peer_.Seen()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_NE(request.target.find("/avatar/updateAvatar"), std::string::npos) << request.target;
  // The request carries the avatar as it was when the player went back, 6, and not the value set
  // later by the answer.
  EXPECT_NE(request.target.find("avatarid=6"), std::string::npos) << request.target;
}

TEST_F(BackOperations, TheArenaRegistrationIsCancelledAfterTheArenaIsLeft) {
  BackFrom("Arena");
  // Waits for the request to reach the server and no further; this test does not look at what the
  // answer does.
  ASSERT_TRUE(Frames([&] { return peer_.SeenCount() == 1; }));
  EXPECT_EQ(peer_.Seen()[0].method, "POST");
  EXPECT_NE(peer_.Seen()[0].target.find("/battle/arenacancel"), std::string::npos)
      << peer_.Seen()[0].target;
}

}  // namespace
