/*
 * Drives the client's screen changes through ScenesManager and checks which screen opens, what is
 * left in PlayerPrefs and what reaches the network. A load takes effect in the following frame, so
 * a test calls the manager, runs Settle() and only then looks at Scene(). The way back is shared
 * state: "PreviousScene", a key named after a screen and "ArenqQuit" live in PlayerPrefs, while
 * battle, party and character are static fields of MainController. Tests that need a session call
 * Holder() before they enter a screen.
 */
#include <gtest/gtest.h>

#include <functional>

#include <optional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "PumpUntil.h"
#include "WsPeer.h"
#include "client/core/CoreComponents.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/core/ScenesManager.h"
#include "client/core/SessionComponents.h"
#include "client/core/SystemMessage.h"
#include "client/net/APIManager.h"
#include "client/net/NetComponents.h"
#include "client/net/WebsoketManager.h"
#include "client/state/Configuration.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "protocol/Json.h"
#include "protocol/Records.h"

namespace {

using engine::PlayerPrefs;
using velmora::Code;
using velmora::Command;
using velmora::MainController;
using velmora::ScenesManager;
using velmora::VelmoraMessage;

class ScreenFlow : public velmora_test::GameTest {
 protected:
  void RegisterComponents() override {
    engine::ui::RegisterUiComponents();
    velmora::RegisterCoreComponents();
    velmora::RegisterSessionComponents();
    velmora::RegisterNetComponents();
  }
  // The screen flow component of the open screen (each screen gets its own).
  ScenesManager& Manager() {
    // Looked up anew on each call, since a reference kept across Settle() could belong to the
    // screen just left.
    if (engine::GameObject* o = engine::GameObject::Find("ScenesManager"))
      if (auto* m = o->GetComponent<ScenesManager>()) return *m;
    // Also reached when an object of that name exists without the component; a second object is
    // then created beside it.
    auto& o = engine::GameObject::Create("ScenesManager");
    return o.AddComponent<ScenesManager>();
  }
  // The manager is created before the step, so it has lived through one frame when the test first
  // calls it.
  void Enter(const std::string& screen) {
    Open(screen);
    Manager();
    engine().Step(1);
  }
  // Runs the frame in which a deferred load takes effect.
  void Settle() { engine().Step(1); }

  // The network holder with its real-time session open on a recording peer.
  engine::GameObject& Holder() {
    // Has to be set before AuthWs(), so that the session connects to the recording peer.
    velmora::Configuration::serverWS = peer_.Url();
    auto& holder = engine::GameObject::Create("ResourceManger");
    holder.SetTag("ResourceManger");
    holder.AddComponent<velmora::APIManager>();
    holder.AddComponent<velmora::WebsoketManager>().AuthWs();
    // The callers enter a screen afterwards, and the holder with its socket has to outlive that
    // load.
    engine::Object::DontDestroyOnLoad(holder);
    // Waiting for the AUTH message means the session is up before the test goes on. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(Frames([&] { return Sent(Command::AUTH).size() == 1; }));
    return holder;
  }
  // Messages to the peer take real time, so frames run until the condition holds instead of for a
  // fixed count. The result is false if it never came to hold.
  bool Frames(const std::function<bool()>& done) {
    return velmora_test::PumpUntil([&] { engine().RunFrame(); }, done);
  }
  // The messages of that command the peer has received.
  std::vector<VelmoraMessage> Sent(Command command) const {
    // Decodes everything received so far on each call. Texts that do not decode are skipped, and
    // the order of arrival is kept, so back() is the newest message.
    std::vector<VelmoraMessage> out;
    for (const std::string& text : peer_.Received())
      if (auto m = velmora::Decode<VelmoraMessage>(text); m && m->command == command)
        out.push_back(*m);
    return out;
  }

  velmora_test::WsPeer peer_;
};

// Two records lead back here. Opening Vendor from Castle puts "Castle" in "PreviousScene", while
// the key "Castle" still holds "World" from the step before. The first Back ends in Castle, the
// second in World.
TEST_F(ScreenFlow, WorldCastleVendorAndBackTwiceReturnsToWorld) {
  Enter("World");
  Manager().loadScene("Castle");
  Settle();
  ASSERT_EQ(Scene(), "Castle");
  Manager().loadScene("Vendor");
  Settle();
  ASSERT_EQ(Scene(), "Vendor");
  EXPECT_EQ(PlayerPrefs::GetString("PreviousScene"), "Castle");
  EXPECT_EQ(PlayerPrefs::GetString("Castle"), "World");

  Manager().Back();
  Settle();
  ASSERT_EQ(Scene(), "Castle");
  // "PreviousScene" still names the castle, so the castle's own return address is used.
  EXPECT_EQ(PlayerPrefs::GetString("PreviousScene"), "Castle");
  Manager().Back();
  Settle();
  EXPECT_EQ(Scene(), "World");
}

// Back from a battle started on the skills screen lands on it with "PreviousScene" naming it and
// no return address of its own; the next Back must still lead somewhere.
TEST_F(ScreenFlow, BackWithoutAReturnAddressLeadsToTheWorld) {
  Enter("Skills");
  // "PreviousScene" names the open screen itself and so gives no way back, and the deleted key
  // "Skills" would have been this screen's own return address.
  PlayerPrefs::SetString("PreviousScene", "Skills");
  PlayerPrefs::DeleteKey("Skills");
  Manager().Back();
  Settle();
  EXPECT_EQ(Scene(), "World");
}

// loadScene() only asks for the change, so code that runs later in the same frame still finds the
// old screen.
TEST_F(ScreenFlow, TheScreenBeingLeftIsStillCurrentDuringTheFrame) {
  Enter("World");
  Manager().loadScene("Castle");
  EXPECT_EQ(Scene(), "World");
  Settle();
  EXPECT_EQ(Scene(), "Castle");
}

TEST_F(ScreenFlow, ArenaVendorFromTheWorldShowsTheNoticeAndStays) {
  Enter("World");
  Manager().loadScene("Arena");
  Settle();
  ASSERT_EQ(Scene(), "Arena");
  // The notice needs a window to appear in, so one is built by hand: a hidden "SystemMessage"
  // object under "Canvas" whose Msg points at the text.
  auto& canvas = engine::GameObject::Create("Canvas");
  auto& window = engine::GameObject::Create("SystemMessage", &canvas.transform());
  window.SetActive(false);  // message windows wait hidden
  auto& notice = window.AddComponent<velmora::SystemMessage>();
  auto& text =
      engine::GameObject::Create("Text", &window.transform()).AddComponent<engine::ui::Text>();
  notice.Msg = &text;
  Manager().LoadArenaVendor();
  Settle();
  EXPECT_EQ(Scene(), "Arena");
  EXPECT_TRUE(window.activeSelf());
  EXPECT_EQ(text.text, "Shop available in the castle only");
  // The refusal must come before anything is stored, or a vendor id would remain for a shop that
  // never opened.
  EXPECT_FALSE(PlayerPrefs::HasKey("VendorId"));
}

TEST_F(ScreenFlow, VendorIdsFollowTheLastCastle) {
  struct Case {
    std::optional<float> lastLocationId;
    int fromCastle, fromArena;
  };
  // The stored float counts by its whole part: 1.7 acts as 1 and gives vendors 1 and 2, while 0.5
  // acts as 0 and gives 3 and 4, as do 2.0 and a missing key.
  const Case cases[] = {
      {1.0f, 1, 2}, {1.7f, 1, 2}, {2.0f, 3, 4}, {0.5f, 3, 4}, {std::nullopt, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastLocationId ? std::to_string(*c.lastLocationId) : "absent");
    // Removes the value of the case before, so the last case really runs without the key.
    PlayerPrefs::DeleteKey("lastLocationId");
    if (c.lastLocationId) PlayerPrefs::SetFloat("lastLocationId", *c.lastLocationId);

    Enter("Castle");
    Manager().LoadVendorFromCastle();
    Settle();
    EXPECT_EQ(Scene(), "Vendor");
    EXPECT_EQ(PlayerPrefs::GetInt("VendorId"), c.fromCastle);
    EXPECT_EQ(PlayerPrefs::GetString("PreviousScene"), "Castle");

    Enter("Arena");
    // Names the castle as the origin, because an arena reached from World shows the notice instead
    // of the shop.
    PlayerPrefs::SetString("PreviousScene", "Castle");
    Manager().LoadArenaVendor();
    Settle();
    EXPECT_EQ(Scene(), "Vendor");
    EXPECT_EQ(PlayerPrefs::GetInt("VendorId"), c.fromArena);
    EXPECT_EQ(PlayerPrefs::GetString("PreviousScene"), "Arena");
  }
}

TEST_F(ScreenFlow, LoadVendorStoresTheVendorAndTheReturnAddress) {
  Enter("World");
  Manager().LoadVendor(7);
  Settle();
  EXPECT_EQ(Scene(), "Vendor");
  EXPECT_EQ(PlayerPrefs::GetInt("VendorId"), 7);
  EXPECT_EQ(PlayerPrefs::GetString("PreviousScene"), "World");
}

TEST_F(ScreenFlow, LeavingTheArenaReturnsToWhereItWasOpened) {
  struct Case {
    std::string openedFrom, previous, expected;
  };
  // "PreviousScene" of World or Castle wins; otherwise the screen stored under "ArenqQuit".
  const Case cases[] = {{"Castle", "World", "World"},
                        {"World", "Castle", "Castle"},
                        {"Inventory", "Character", "Inventory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.openedFrom + " / " + c.previous);
    Enter(c.openedFrom);
    Manager().loadScene("Arena");
    Settle();
    EXPECT_EQ(PlayerPrefs::GetString("ArenqQuit"), c.openedFrom);
    // Replaces what the load left there. In the third case "Character" is neither World nor
    // Castle, so the stored "Inventory" decides.
    PlayerPrefs::SetString("PreviousScene", c.previous);
    // "ArenqQuit" is not a screen to open; loadScene() turns it into the screen to return to.
    Manager().loadScene("ArenqQuit");
    Settle();
    EXPECT_EQ(Scene(), c.expected);
  }
}

// If the battle overwrote the stored exit, leaving the arena would lead back into it.
TEST_F(ScreenFlow, ArenaOpenedFromTheBattleKeepsTheEarlierExit) {
  PlayerPrefs::SetString("ArenqQuit", "Castle");
  Enter("Battle");
  Manager().loadScene("Arena");
  Settle();
  EXPECT_EQ(PlayerPrefs::GetString("ArenqQuit"), "Castle");
}

TEST_F(ScreenFlow, LeavingTheBattleClearsTheBattleAndTheParty) {
  Enter("Battle");
  MainController::battle = std::make_shared<velmora::Battle>();
  MainController::Party = std::make_shared<velmora::Party>();
  Manager().loadScene("World");
  // Checked before Settle(): the call itself clears both, not the frame that changes the screen.
  EXPECT_EQ(MainController::battle, nullptr);
  EXPECT_EQ(MainController::Party, nullptr);
  Settle();
  EXPECT_EQ(Scene(), "World");
}

TEST_F(ScreenFlow, BattleRegistrationSendsTheArenaCode) {
  Holder();
  Enter("Arena");
  MainController::character = std::make_shared<velmora::VelmoraCharacter>();
  MainController::character->lvl = 5;
  struct Case {
    std::string arenaType;
    std::optional<Code> code;
  };
  const Case cases[] = {{"1x1", Code::ONE_TO_ONE},
                        {"2x2", Code::TWO_TO_TWO},
                        {"Bot", Code::ONE_TO_ONE_BOT},
                        {"3x3", std::nullopt},
                        {"", std::nullopt}};
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arenaType);
    Manager().RegistartionToBattle(c.arenaType);
    // There is no message to wait for here; the total of 3 at the end catches one sent by mistake.
    if (!c.code) continue;
    ++sent;
    ASSERT_TRUE(Frames([&] { return Sent(Command::BATTLE_REGISTRATION).size() == sent; }));
    const VelmoraMessage m = Sent(Command::BATTLE_REGISTRATION).back();
    EXPECT_EQ(m.code, *c.code);
    ASSERT_TRUE(m.character);
    EXPECT_EQ(m.character->lvl, 5);
  }
  // Sent after the unknown types. A WebSocket keeps order, so once this has arrived, a
  // registration sent for them would have arrived too.
  Manager().CancelationRegistrationBattle();
  ASSERT_TRUE(Frames([&] { return Sent(Command::BATTLE_CANCELLATION).size() == 1; }));
  EXPECT_EQ(Sent(Command::BATTLE_CANCELLATION)[0].code, Code::SUCCESS);
  EXPECT_EQ(Sent(Command::BATTLE_REGISTRATION).size(), 3u) << "unknown arena types send nothing";
}

// With a network holder the avatar and arena requests are sent (BackOperationsTest); without
// one, going back still works and says what was not sent.
TEST_F(ScreenFlow, BackWithoutANetworkHolderStillGoesBackAndSaysWhatWasNotSent) {
  Enter("World");
  Manager().loadScene("Inventory");
  Settle();
  MainController::character = std::make_shared<velmora::VelmoraCharacter>();
  // Taken right before Back(), so that only lines logged on this way back count.
  const auto mark = LogMark();
  Manager().Back();
  Settle();
  EXPECT_EQ(Scene(), "World");
  EXPECT_TRUE(Logged(mark, "the avatar is not sent"));
}

TEST_F(ScreenFlow, UpdateAvatarAnswerChangesNothingOnFailure) {
  Enter("Inventory");
  MainController::character = std::make_shared<velmora::VelmoraCharacter>();
  MainController::character->avatarId = 6;
  Manager().UpdateAvatar(false);
  EXPECT_EQ(MainController::character->avatarId, 6);
  MainController::character = nullptr;
  Manager().UpdateAvatar(true);  // no character held: nothing to change, no crash
}

TEST_F(ScreenFlow, LogoutDestroysTheHolderClearsTheTokenAndOpensAuth) {
  // The Ref turns false once its object is destroyed, where a plain pointer would dangle. The
  // holder survives screen loads, so logout() has to destroy it explicitly.
  engine::Ref<engine::GameObject> holder = &Holder();
  velmora::FireAuth::VelmoraToken = "session-token";
  Enter("World");
  Manager().logout();
  Settle();
  EXPECT_TRUE(Frames([&] { return !peer_.Connected(); })) << "the socket is closed with its holder";
  EXPECT_FALSE(holder);
  EXPECT_FALSE(velmora::FireAuth::VelmoraToken);
  EXPECT_EQ(Scene(), "Auth");
}

// One call flips the window's state, so the same call both opens and closes it.
TEST_F(ScreenFlow, ArenaTogglesItsWindow) {
  Enter("Arena");
  auto& window = engine::GameObject::Create("Window");
  window.SetActive(false);
  Manager().arena(window);
  EXPECT_TRUE(window.activeSelf());
  Manager().arena(window);
  EXPECT_FALSE(window.activeSelf());
}

}  // namespace
