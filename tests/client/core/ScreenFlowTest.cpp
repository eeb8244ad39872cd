#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/core/ScenesManager.h"
#include "client/net/Records.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"

namespace {

using engine::PlayerPrefs;
using velmora::Code;
using velmora::Command;
using velmora::MainController;
using velmora::ScenesManager;
using velmora::VelmoraMessage;

// Stands in for the real-time component on the network holder: records what it is handed.
class SentRecorder : public engine::Component {
 public:
  static std::vector<VelmoraMessage>& sent() {
    static std::vector<VelmoraMessage> messages;
    return messages;
  }
  static bool& closed() {
    static bool value = false;
    return value;
  }
  void SendVelmoraMessage(const VelmoraMessage& m) { sent().push_back(m); }
  void CloseSocket() { closed() = true; }
  static void Reflect(engine::TypeBuilder& t) {
    t.Method("SendVelmoraMessage", &SentRecorder::SendVelmoraMessage)
        .Method("CloseSocket", &SentRecorder::CloseSocket);
  }
};

// Stands in for the arena screen's message window.
class NoticeRecorder : public engine::Component {
 public:
  std::vector<std::string> shown;
  void ShowMessage(const std::string& text) { shown.push_back(text); }
  static void Reflect(engine::TypeBuilder& t) {
    t.Method("ShowMessage", &NoticeRecorder::ShowMessage);
  }
};

class ScreenFlow : public velmora_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SentRecorder::sent().clear();
    SentRecorder::closed() = false;
    ScenesManager::updateAvatarOperation = nullptr;
    ScenesManager::arenaCancellationOperation = nullptr;
    ScenesManager::cloudSignOut = nullptr;
  }
  void TearDown() override {
    ScenesManager::updateAvatarOperation = nullptr;
    ScenesManager::arenaCancellationOperation = nullptr;
    ScenesManager::cloudSignOut = nullptr;
    GameTest::TearDown();
  }

  // The screen flow component of the open screen (each screen gets its own).
  ScenesManager& Manager() {
    if (engine::GameObject* o = engine::GameObject::Find("ScenesManager"))
      if (auto* m = o->GetComponent<ScenesManager>()) return *m;
    auto& o = engine::GameObject::Create("ScenesManager");
    return o.AddComponent<ScenesManager>();
  }
  void Enter(const std::string& screen) {
    Open(screen);
    Manager();
    engine().Step(1);
  }
  // Runs the frame in which a deferred load takes effect.
  void Settle() { engine().Step(1); }

  engine::GameObject& Holder() {
    auto& holder = engine::GameObject::Create("ResourceManger");
    holder.SetTag("ResourceManger");
    holder.AddComponent<SentRecorder>();
    holder.AddComponent("APIManager");  // requests started by Back() run on it
    engine::Object::DontDestroyOnLoad(holder);
    return holder;
  }
};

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
  auto& canvas = engine::GameObject::Create("Canvas");
  auto& window = engine::GameObject::Create("SystemMessage", &canvas.transform());
  window.SetActive(false);  // message windows wait hidden
  auto& notice = window.AddComponent<NoticeRecorder>();
  Manager().LoadArenaVendor();
  Settle();
  EXPECT_EQ(Scene(), "Arena");
  EXPECT_EQ(notice.shown, std::vector<std::string>{"Shop available in the castle only"});
  EXPECT_FALSE(PlayerPrefs::HasKey("VendorId"));
}

TEST_F(ScreenFlow, VendorIdsFollowTheLastCastle) {
  struct Case {
    std::optional<float> lastLocationId;
    int fromCastle, fromArena;
  };
  const Case cases[] = {
      {1.0f, 1, 2}, {1.7f, 1, 2}, {2.0f, 3, 4}, {0.5f, 3, 4}, {std::nullopt, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastLocationId ? std::to_string(*c.lastLocationId) : "absent");
    PlayerPrefs::DeleteKey("lastLocationId");
    if (c.lastLocationId) PlayerPrefs::SetFloat("lastLocationId", *c.lastLocationId);

    Enter("Castle");
    Manager().LoadVendorFromCastle();
    Settle();
    EXPECT_EQ(Scene(), "Vendor");
    EXPECT_EQ(PlayerPrefs::GetInt("VendorId"), c.fromCastle);
    EXPECT_EQ(PlayerPrefs::GetString("PreviousScene"), "Castle");

    Enter("Arena");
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
    PlayerPrefs::SetString("PreviousScene", c.previous);
    Manager().loadScene("ArenqQuit");
    Settle();
    EXPECT_EQ(Scene(), c.expected);
  }
}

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arenaType);
    SentRecorder::sent().clear();
    Manager().RegistartionToBattle(c.arenaType);
    if (!c.code) {
      EXPECT_TRUE(SentRecorder::sent().empty());
      continue;
    }
    ASSERT_EQ(SentRecorder::sent().size(), 1u);
    const VelmoraMessage& m = SentRecorder::sent()[0];
    EXPECT_EQ(m.command, Command::BATTLE_REGISTRATION);
    EXPECT_EQ(m.code, *c.code);
    EXPECT_EQ(m.character, MainController::character);
  }
  SentRecorder::sent().clear();
  Manager().CancelationRegistrationBattle();
  ASSERT_EQ(SentRecorder::sent().size(), 1u);
  EXPECT_EQ(SentRecorder::sent()[0].command, Command::BATTLE_CANCELLATION);
  EXPECT_EQ(SentRecorder::sent()[0].code, Code::SUCCESS);
}

TEST_F(ScreenFlow, BackFromTheInventorySendsTheAvatarAndAppliesTheAnswer) {
  Holder();
  Enter("World");
  Manager().loadScene("Inventory");
  Settle();
  MainController::character = std::make_shared<velmora::VelmoraCharacter>();
  MainController::character->avatarId = 6;
  std::optional<int> sentAvatar;
  ScenesManager::updateAvatarOperation = [&](int avatarId, std::function<void(bool)> done) {
    sentAvatar = avatarId;
    return [](std::function<void(bool)> answer) -> engine::Routine {
      co_await engine::NextFrame{};
      answer(true);
    }(std::move(done));
  };
  auto& avatar = engine::GameObject::Create("Avatar");
  avatar.AddComponent<engine::ui::Image>();
  Manager().Back();
  EXPECT_EQ(sentAvatar, 6);
  Settle();
  EXPECT_EQ(Scene(), "World");
  // The answer came while the inventory was being left; it still lands on the held character.
  EXPECT_EQ(MainController::character->avatarId, 1);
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

TEST_F(ScreenFlow, BackFromTheArenaCancelsTheRegistration) {
  Holder();
  Enter("World");
  Manager().loadScene("Arena");
  Settle();
  int cancelled = 0;
  ScenesManager::arenaCancellationOperation = [&]() -> engine::Routine {
    ++cancelled;
    co_return;
  };
  Manager().Back();
  Settle();
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(Scene(), "World");
}

TEST_F(ScreenFlow, LogoutDestroysTheHolderClearsTheTokenAndOpensAuth) {
  engine::Ref<engine::GameObject> holder = &Holder();
  velmora::FireAuth::VelmoraToken = "session-token";
  int signedOut = 0;
  ScenesManager::cloudSignOut = [&] {
    ++signedOut;
  };
  Enter("World");
  Manager().logout();
  Settle();
  EXPECT_EQ(signedOut, 1);
  EXPECT_TRUE(SentRecorder::closed());
  EXPECT_FALSE(holder);
  EXPECT_FALSE(velmora::FireAuth::VelmoraToken);
  EXPECT_EQ(Scene(), "Auth");
}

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
