// The rename window against a recording game server: what its confirm button sends, and what
// each kind of answer does to the window, its backdrop and the stored "isFirstSign".
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "GameFixture.h"
#include "HttpPeer.h"
#include "PumpUntil.h"
#include "client/character/RenameScript.h"
#include "client/core/Configuration.h"
#include "client/core/FireAuth.h"
#include "client/net/APIManager.h"
#include "engine/core/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace {

using engine::GameObject;
using velmora::RenameScript;
using velmora_test::HttpPeer;
using velmora_test::PeerAnswer;
using velmora_test::SeenRequest;

// A test sets up an answer and drives the window through Confirm(), which returns once the window
// has reacted. The peer's handler reads `next` under the mutex, so change it only with the lock
// held.
class RenameScriptTest : public velmora_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    velmora::Configuration::serverURL = peer.BaseUrl();
    velmora::FireAuth::id = "alice";
    velmora::FireAuth::VelmoraToken = "session-token-of-alice";
    auto& holder = GameObject::Create("ResourceManger");
    holder.SetTag("ResourceManger");
    holder.AddComponent<velmora::APIManager>();
    backdrop = &GameObject::Create("RenameBackdrop");
    backdrop->SetActive(false);
    window = &GameObject::Create("RenameWindow");
    // The window stays inactive while its script is added and wired, and is shown last, so the
    // script starts with NewName, RenameInfo and Bg already in place.
    window->SetActive(false);
    auto& field = GameObject::Create("NewName", &window->transform());
    name = &field.AddComponent<engine::ui::InputField>();
    info = &GameObject::Create("RenameInfo", &window->transform()).AddComponent<engine::ui::Text>();
    script = &window->AddComponent<RenameScript>();
    script->NewName = name;
    script->RenameInfo = info;
    script->Bg = backdrop;
    window->SetActive(true);  // the start-up shows it on the first visit
    engine().Step(1);
  }
  void TearDown() override {
    // serverURL is static and outlives the test, so without this later tests would talk to a peer
    // that is gone.
    velmora::Configuration::serverURL = savedURL;
    GameTest::TearDown();
  }

  // Confirms `typed` against a server answering `answer`; runs frames until the answer is in.
  void Confirm(const std::string& typed, PeerAnswer answer) {
    {
      // The lock covers just this assignment. Held any longer, it would block the handler, which
      // takes the same mutex, and the answer awaited below would never come.
      std::lock_guard lock(mutex);
      next = std::move(answer);
    }
    // Read before the button is pressed, so that even a request that arrives at once counts as a
    // new one.
    const std::size_t before = peer.SeenCount();
    name->SetText(typed);
    script->VerifyName();
    // Waits first for the request, then for its effect: a hidden window or a text in `info`. The
    // caller must therefore start with the window shown and `info` empty. A failed ASSERT ends
    // only this helper, not the test that called it.
    ASSERT_TRUE(velmora_test::PumpUntil([&] { engine().RunFrame(); },
                                        [&] { return peer.SeenCount() > before; }));
    // The answer is handled in a frame after it arrived.
    ASSERT_TRUE(
        velmora_test::PumpUntil([&] { engine().RunFrame(); },
                                [&] { return !window->activeSelf() || !info->text.empty(); }));
  }

  // Initialised when the fixture is constructed, before SetUp points serverURL at the peer.
  std::string savedURL = velmora::Configuration::serverURL;
  // The mutex and `next` are declared before the peer because its handler uses both: members are
  // destroyed in reverse order, so they outlive it.
  std::mutex mutex;
  PeerAnswer next;
  HttpPeer peer{[this](const SeenRequest&) {
    std::lock_guard lock(mutex);
    return std::optional<PeerAnswer>(next);
  }};
  GameObject* window = nullptr;
  GameObject* backdrop = nullptr;
  engine::ui::InputField* name = nullptr;
  engine::ui::Text* info = nullptr;
  RenameScript* script = nullptr;
};

TEST_F(RenameScriptTest, TheWindowShowsItsBackdropAndSendsTheTypedNameForTheAccount) {
  EXPECT_TRUE(backdrop->activeSelf());
  Confirm("Ivy Rose&x=1", {200, R"({"code":"SUCCESS","description":null})"});
  const SeenRequest seen = peer.Seen().back();
  EXPECT_EQ(seen.method, "POST");
  // The name has to be percent-encoded: the space becomes %20, "&" %26 and "=" %3D. Left raw,
  // "&x=1" would end the name at "Ivy Rose" and add a parameter of its own.
  EXPECT_EQ(
      seen.target,
      "/character/rename?token=session-token-of-alice&accountId=alice&name=Ivy%20Rose%26x%3D1");
  EXPECT_EQ(seen.body, "alice");
}

TEST_F(RenameScriptTest, EachAnswerLeavesTheWindowAsThePlayerExpects) {
  struct Case {
    const char* name;
    PeerAnswer answer;
    bool stillShown;
    std::string info;
  };
  const std::string taken = "This name is already taken. Choose another.";
  // Only a success status together with the code SUCCESS closes the window. A 200 with ERROR and a
  // 409 with SUCCESS both keep it open. In a reason from the server each "<" becomes "&lt;" while
  // ">" stays, which is enough to stop the text from being read as a colour tag.
  const Case cases[] = {
      {"a taken name (409 with the reason)",
       {409, R"({"error":"name_taken","message":")" + taken +
                 R"(","code":"ERROR","description":")" + taken + R"("})"},
       true,
       taken},
      {"a refusal in a success answer",
       {200, R"({"code":"ERROR","description":"Too short."})"},
       true,
       "Too short."},
      {"a refusal whose reason holds markup",
       {400, R"({"code":"ERROR","description":"<color=#00FF00>no</color>"})"},
       true,
       "&lt;color=#00FF00>no&lt;/color>"},
      {"an error status that claims success",
       {409, R"({"code":"SUCCESS"})"},
       true,
       "The name was not accepted (status 409). Please try another one."},
      {"an error status without a readable reason",
       {500, "oops"},
       true,
       "The name was not accepted (status 500). Please try another one."},
      {"success", {200, R"({"code":"SUCCESS","description":null})"}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a shown window, whatever the one before did to it.
    window->SetActive(true);
    // Confirm() takes a non-empty text as the sign that the answer was handled, so text left from
    // the previous case would end its wait too early.
    info->text.clear();
    engine::PlayerPrefs::DeleteKey("isFirstSign");
    Confirm("Ivy", c.answer);
    EXPECT_EQ(window->activeSelf(), c.stillShown);
    EXPECT_EQ(backdrop->activeSelf(), c.stillShown);
    EXPECT_EQ(info->text, c.info);
    // The key was deleted above, so an empty string means that a refusal stored nothing; only
    // success writes "false".
    EXPECT_EQ(engine::PlayerPrefs::GetString("isFirstSign"), c.stillShown ? "" : "false");
  }
}

}  // namespace
