// The screen flow as a player walks it: the built game against a spawned realm, every change of
// screen made by clicking the buttons the scene files bind.
#include <string>
#include <utility>
#include <vector>

#include "PlayerSession.h"

namespace velmora_e2e {
namespace {

class ScreenFlowEndToEnd : public PlayerSession {
 protected:
  // Clicks the button and waits for the screen it should open.
  void Go(const std::string& button, const std::string& expected) {
    const std::string from = Scene();
    // The world's buttons sit on its bottom bar; every other screen keeps them on its canvas.
    const std::string path = (from == "World" ? "Canvas/BottomBar/" : "Canvas/") + button;
    ASSERT_EQ(game->Do(Click(path)), "") << from;
    ASSERT_EQ(WaitScene(expected, 5), "") << from << " -> " << button << " stayed on " << Scene();
  }
};

TEST_F(ScreenFlowEndToEnd, EveryWalkThroughTheButtonsLeadsBackToTheWorld) {
  StorePreference("isFirstSign", "false");  // a returning player: no rename window
  StartGame();
  RegisterAndReachTheWorld();

  // Each walk starts and ends on World; every step is a button press and the screen it opens.
  using Walk = std::vector<std::pair<std::string, std::string>>;
  const std::pair<const char*, Walk> walks[] = {
      {"castle, its vendor and back twice",
       {{"Castle", "Castle"}, {"Vendor", "Vendor"}, {"Back", "Castle"}, {"Back", "World"}}},
      {"castle, arena, leave, back",
       {{"Castle", "Castle"}, {"Arena", "Arena"}, {"Leave", "Castle"}, {"Back", "World"}}},
      {"arena from the world and leave", {{"Arena", "Arena"}, {"Leave", "World"}}},
      {"castle, arena, its shop and all the way back",
       {{"Castle", "Castle"},
        {"Arena", "Arena"},
        {"Shop", "Vendor"},
        {"Back", "Arena"},
        {"Leave", "Castle"},
        {"Back", "World"}}},
      {"castle, inventory, back, back",
       {{"Castle", "Castle"}, {"Inventory", "Inventory"}, {"Back", "Castle"}, {"Back", "World"}}},
      {"castle, vendor, back, arena, leave, back",
       {{"Castle", "Castle"},
        {"Vendor", "Vendor"},
        {"Back", "Castle"},
        {"Arena", "Arena"},
        {"Leave", "Castle"},
        {"Back", "World"}}},
      {"inventory and back", {{"Inventory", "Inventory"}, {"Back", "World"}}},
      {"character and back", {{"Character", "Character"}, {"Back", "World"}}},
      {"skills and back", {{"Skills", "Skills"}, {"Back", "World"}}},
  };
  for (const auto& [name, walk] : walks) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Scene(), "World");
    for (const auto& [button, expected] : walk) {
      Go(button, expected);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_EQ(game->Quit(), 0);
}

// Lines of the game's log holding the text.
int Count(const std::string& logs, const std::string& text) {
  int n = 0;
  for (auto at = logs.find(text); at != std::string::npos; at = logs.find(text, at + 1)) ++n;
  return n;
}

TEST_F(ScreenFlowEndToEnd, SignOutFromTheWorldStaysSignedOutInThisRunAndTheNext) {
  StorePreference("isFirstSign", "false");
  StartGame();
  RegisterAndReachTheWorld();
  ASSERT_EQ(Count(Logs(), "TokenOnVelmoraServe"), 1);
  ASSERT_EQ(game->Do(Click("Canvas/SignOut")), "");
  ASSERT_EQ(WaitScene("Auth", 5), "");
  for (int i = 0; i < 20; ++i) Advance(1);
  EXPECT_EQ(Scene(), "Auth");
  EXPECT_EQ(Count(Logs(), "TokenOnVelmoraServe"), 1) << "no new sign-in by itself";
  EXPECT_EQ(game->Quit(), 0);

  StartGame();
  for (int i = 0; i < 20; ++i) Advance(1);
  EXPECT_EQ(Scene(), "Auth");
  EXPECT_EQ(Count(Logs(), "TokenOnVelmoraServe"), 0) << "the next start waits for the player";
  // The player signs in again when they choose to.
  SignIn();
  EXPECT_EQ(game->Quit(), 0);
}

TEST_F(ScreenFlowEndToEnd, AGameServerThatIsDownIsToldOnTheSignInScreenWithoutRetryingByItself) {
  StorePreference("isFirstSign", "false");
  StartGame();
  RegisterAndReachTheWorld();
  EXPECT_EQ(game->Quit(), 0);

  // The cloud still answers and remembers the player; the game server does not answer.
  StartGame({"serverURL=http://127.0.0.1:1"});
  ASSERT_EQ(WaitText("Error: the game server cannot be reached. Try again later."), "") << Logs();
  for (int i = 0; i < 20; ++i) Advance(1);
  EXPECT_EQ(Scene(), "Auth");
  EXPECT_EQ(Text("Canvas/Login/Status"),
            "Error: the game server cannot be reached. Try again later.");
  EXPECT_EQ(Count(Logs(), "TokenOnVelmoraServe"), 1) << "one try, then the player decides";
  EXPECT_EQ(game->Quit(), 0);
}

TEST_F(ScreenFlowEndToEnd, ALoadingScreenThatKeepsRetryingOffersTheWayBackToSignInOrOut) {
  // A realm whose file store holds no bundles: signing in works, the loading screen cannot end.
  const auto empty = tmp.path() / "empty-store";
  std::filesystem::create_directories(empty);
  realm = std::make_unique<realm::testkit::RealmProcess>(
      tmp.path() / "realm-without-bundles",
      std::vector<std::string>{"--storage-dir", empty.string(), "--bundle-dir", empty.string()});
  StorePreference("isFirstSign", "false");
  StartGame();
  Step(2);
  ASSERT_EQ(game->Do(Click("PopupCanvas/PrivacyPolicy/Accept")), "");
  ASSERT_EQ(game->Do(Click("Canvas/Login/Register")), "");
  ASSERT_EQ(game->Do(SetText("Canvas/RegistrationWindow/Email", kEmail)), "");
  ASSERT_EQ(game->Do(SetText("Canvas/RegistrationWindow/Password", kPassword)), "");
  ASSERT_EQ(game->Do(Click("Canvas/RegistrationWindow/Create")), "");
  ASSERT_EQ(WaitText("Registration success"), "");
  ASSERT_EQ(game->Do(SetText("Canvas/Login/Email", kEmail)), "");
  ASSERT_EQ(game->Do(SetText("Canvas/Login/Password", kPassword)), "");
  ASSERT_EQ(game->Do(Click("Canvas/Login/SignIn")), "");
  ASSERT_EQ(WaitScene("LoadScene"), "");
  ASSERT_EQ(WaitPath("Canvas/RetryChoices"), "");
  EXPECT_NE(Text("Canvas/DownloadInfoText").find("Retrying in"), std::string::npos);

  // Back to sign-in: the screen stays there, it does not sign in and return by itself.
  ASSERT_EQ(game->Do(Click("Canvas/RetryChoices/SignIn")), "");
  ASSERT_EQ(WaitScene("Auth", 5), "");
  for (int i = 0; i < 20; ++i) Advance(1);
  EXPECT_EQ(Scene(), "Auth");

  // Signed in again, the player may also leave the game from there.
  SignIn("LoadScene");
  ASSERT_EQ(WaitPath("Canvas/RetryChoices"), "");
  ASSERT_EQ(game->Do(Click("Canvas/RetryChoices/Quit")), "");
  EXPECT_EQ(game->WaitExit(), 0);
}

}  // namespace
}  // namespace velmora_e2e
