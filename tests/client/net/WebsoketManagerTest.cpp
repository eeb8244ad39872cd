/*
 * Runs a WebsoketManager against a peer on a real socket and checks what it sends, applies, logs
 * and shows. Incoming texts take two steps: Io dispatches the socket, which queues them in
 * IncomingMessages, and a later frame applies them; tests that call RunComand directly skip both.
 * Two clocks are in play: Step and Advance move virtual time, which drives pings, silence and
 * reconnection, while Io waits in real time with virtual time at rest. The manager's results land
 * in global state such as MainController and the static OutgoingMessages. Log assertions count
 * from a mark, so the mark has to be taken before the action it measures.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameFixture.h"
#include "PumpUntil.h"
#include "WsPeer.h"
#include "client/net/NetComponents.h"
#include "client/net/WebsoketManager.h"
#include "client/state/Configuration.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "protocol/Json.h"

namespace {

using engine::GameObject;
using velmora::Code;
using velmora::Command;
using velmora::VelmoraMessage;
using velmora::WebsoketManager;
using velmora::state::MainController;
using State = engine::net::WebSocket::State;

// Builds the JSON by hand, so extra is pasted in raw before the closing brace and must be empty or
// start with a comma. PING with SUCCESS and no extra gives {"command":"PING","code":"SUCCESS"}.
std::string Envelope(Command command, Code code, const std::string& extra = "") {
  return std::string(R"({"command":")") + std::string(velmora::EnumName(command)) +
         R"(","code":")" + std::string(velmora::EnumName(code)) + "\"" + extra + "}";
}
// The leading comma makes this fit as the extra of Envelope. The account is the id that SetUp
// signs in with.
std::string HeroOfLevel(int lvl) {
  return R"(,"character":{"accountId":"acc-1","lvl":)" + std::to_string(lvl) + "}";
}

// Stands in for the screens that listen to the session: the party invitation window's display,
// the chat and the avatar.
class InviteRecorder : public engine::Component {
 public:
  std::vector<std::string> parties;
  std::vector<std::string> chat;
  int avatarChanges = 0;
  // An invitation without a party id is recorded as an empty string, so the list still grows by
  // one per call.
  void SetIvite(const velmora::PartyInvite& invite) {
    parties.push_back(invite.partyId.value_or(""));
  }
};

// Fixture with one manager, its two windows and a peer of its own per test. SetUp does not
// connect; a test calls Connect when it needs the socket, or works on the manager offline.
class Session : public velmora_test::GameTest {
 protected:
  void RegisterComponents() override {
    engine::ui::RegisterUiComponents();
    velmora::RegisterNetComponents();
  }
  void SetUp() override {
    GameTest::SetUp();
    // The queue is static and outlives a manager, so a text left by another test would otherwise
    // go out on this test's connection.
    WebsoketManager::OutgoingMessages.clear();
    // The peer is a member and already exists here, so its address can be set before a manager is
    // created.
    velmora::Configuration::serverWS = peer_.Url();
    velmora::state::FireAuth::id = "acc-1";
    velmora::state::FireAuth::VelmoraToken = "tok-1";
    Open("World");
    auto& holder = GameObject::Create("ResourceManger");
    holder.SetTag("ResourceManger");
    reconnect_ = &GameObject::Create("ReconnctWindow", &holder.transform());
    // Both windows start hidden, so finding one active later shows that the manager opened it.
    reconnect_->SetActive(false);
    reconnectText_ =
        &GameObject::Create("Text", &reconnect_->transform()).AddComponent<engine::ui::Text>();
    party_ = &GameObject::Create("PartyWindow", &holder.transform());
    party_->SetActive(false);
    invites_ = &party_->AddComponent<InviteRecorder>();
    ws_ = &holder.AddComponent<WebsoketManager>();
    // The windows are assigned before the first frame, so they are in place when Start runs.
    ws_->ReconnctWindow = reconnect_;
    ws_->PartyWindow = party_;
    // The subscription is bound to the recorder component, and the lambda skips a null invitation
    // because SetIvite takes a reference.
    ws_->events.partyInvite.Connect(*invites_, [this](const velmora::Ptr<velmora::PartyInvite>& i) {
      if (i) invites_->SetIvite(*i);
    });
    engine().Step(1);  // Start: handlers attached, ping timer running
  }
  void TearDown() override {
    WebsoketManager::OutgoingMessages.clear();
    // The address is global too, so the value saved at construction is put back for the tests that
    // follow.
    velmora::Configuration::serverWS = savedURL_;
    GameTest::TearDown();
  }

  // Lets the socket do its real I/O, without running frames, until done holds: virtual time
  // stands still while the peer's thread answers.
  bool Io(const std::function<bool()>& done) {
    return velmora_test::PumpUntil(
        [&] {
          // The pointer is read again on each pump: it is null before the first AuthWs, and
          // connecting again can put a fresh socket there.
          if (ws_->websocket) ws_->websocket->Dispatch();
        },
        done);
  }
  // Connects and waits until the peer has the AUTH message.
  void Connect() {
    // Counted before connecting, because the peer keeps the texts of earlier connections. A second
    // Connect in the same test thus waits for its own AUTH and is not satisfied by the first.
    const auto before = peer_.Received().size();
    ws_->AuthWs();
    ASSERT_TRUE(Io([&] { return peer_.Received().size() > before; }));
  }
  // Waits until the socket has queued this many messages, so that they arrive "in one frame".
  bool Deliver(std::size_t queued) {
    // Pings never enter this queue, so they must not be included in the number. At least that many
    // is enough, since more may arrive in the same dispatch.
    return Io([&] { return ws_->IncomingMessages.size() >= queued; });
  }
  // A plain substring search over the raw texts, in order of arrival. Needles carry their JSON
  // quotes so that they match a whole name and not part of a longer one.
  std::vector<std::string> ReceivedWith(const std::string& needle) const {
    std::vector<std::string> out;
    for (const auto& text : peer_.Received())
      if (text.find(needle) != std::string::npos) out.push_back(text);
    return out;
  }
  // Counts lines, not occurrences: a line that holds the text twice counts once. Only lines logged
  // after the mark are looked at.
  int Count(std::uint64_t since, const std::string& text) const {
    int n = 0;
    for (const auto& line : engine::log::RecentLines(since))
      if (line.text.find(text) != std::string::npos) ++n;
    return n;
  }
  // Fields other than command and code keep their defaults, so the message carries no character,
  // battle or party unless the test adds one.
  static VelmoraMessage Message(Command command, Code code) {
    VelmoraMessage m;
    m.command = command;
    m.code = code;
    return m;
  }

  // Initialised when the fixture is constructed, before SetUp overwrites the address.
  std::string savedURL_ = velmora::Configuration::serverWS;
  velmora_test::WsPeer peer_;
  WebsoketManager* ws_ = nullptr;
  GameObject* reconnect_ = nullptr;
  engine::ui::Text* reconnectText_ = nullptr;
  GameObject* party_ = nullptr;
  InviteRecorder* invites_ = nullptr;
};

TEST_F(Session, OpensWithAStampedAuthAndPingsEveryFiveSecondsWithNulls) {
  Connect();
  const auto auth = velmora::Decode<VelmoraMessage>(peer_.Received().at(0));
  ASSERT_TRUE(auth);
  EXPECT_EQ(auth->command, Command::AUTH);
  EXPECT_EQ(auth->code, Code::SUCCESS);
  EXPECT_EQ(auth->token, "tok-1");
  EXPECT_EQ(auth->id, "acc-1");
  // The AUTH text and the ping are written in two formats: AUTH is indented and omits nulls, the
  // ping below is a single line that spells them out.
  EXPECT_NE(peer_.Received()[0].find('\n'), std::string::npos);    // indented
  EXPECT_EQ(peer_.Received()[0].find("null"), std::string::npos);  // nulls left out
  // The peer has not replied yet, so opening the connection is enough to tick this entry.
  EXPECT_TRUE(velmora::state::LoadingScript::loadingList["Connection"]);

  // The ping timer has been running since Start, so the test measures the increase and not the
  // total.
  const auto pingsBefore = ReceivedWith("\"PING\"").size();
  // Ten seconds hold two periods of five, hence exactly two more pings.
  engine().Advance(10);
  ASSERT_TRUE(Io([&] { return ReceivedWith("\"PING\"").size() >= pingsBefore + 2; }));
  const auto pings = ReceivedWith("\"PING\"");
  // The wait above ends at two or more; this equality is what rejects a third.
  EXPECT_EQ(pings.size(), pingsBefore + 2);
  const std::string& ping = pings.back();
  EXPECT_NE(ping.find(R"("id":null)"), std::string::npos) << ping;
  EXPECT_NE(ping.find(R"("token":null)"), std::string::npos) << ping;
  EXPECT_NE(ping.find(R"("character":null)"), std::string::npos) << ping;
  EXPECT_EQ(ping.find('\n'), std::string::npos);
}

TEST_F(Session, TheAuthReplyFillsTheCharacterAndCompletesTheLoadingList) {
  Connect();
  peer_.SendText(Envelope(Command::AUTH, Code::SUCCESS, HeroOfLevel(3)));
  ASSERT_TRUE(Deliver(1));
  EXPECT_EQ(MainController::character, nullptr);  // applied by the next frame, not on arrival
  engine().Step(1);
  ASSERT_TRUE(MainController::character);
  EXPECT_EQ(MainController::character->accountId, "acc-1");
  EXPECT_TRUE(velmora::state::LoadingScript::loadingList["Connection"]);
  EXPECT_TRUE(velmora::state::LoadingScript::loadingList["GetCharacter"]);
}

TEST_F(Session, ABurstOfFiveIsAppliedOverFiveFramesInOrder) {
  Connect();
  for (int lvl = 1; lvl <= 5; ++lvl)
    peer_.SendText(Envelope(Command::UPDATE, Code::SUCCESS, HeroOfLevel(lvl)));
  // The five are queued before any frame runs, so the loop below measures the rate of applying and
  // not the speed of the network.
  ASSERT_TRUE(Deliver(5));
  for (int lvl = 1; lvl <= 5; ++lvl) {
    engine().Step(1);
    ASSERT_TRUE(MainController::character);
    // The level doubles as a sequence number: after the second frame it must be 2, with 3 messages
    // still queued.
    EXPECT_EQ(MainController::character->lvl, lvl);
    EXPECT_EQ(ws_->IncomingMessages.size(), static_cast<std::size_t>(5 - lvl));
  }
}

TEST_F(Session, PingsAreNotQueuedButResetTheSilence) {
  Connect();
  // Raises the silence to about ten seconds, still short of the fifteen that open the window. A
  // value below 1 can then only come from the ping.
  engine().Advance(10);
  peer_.SendText(Envelope(Command::PING, Code::SUCCESS));
  ASSERT_TRUE(Io([&] { return ws_->TimeToReconectWindow < 1; }));
  EXPECT_TRUE(ws_->IncomingMessages.empty());
}

TEST_F(Session, BattleMessagesFollowTheHeldBattleAndTheScreen) {
  // One row of the table: held says whether a battle is in progress beforehand, carries whether
  // the message brings one, and finished is that battle's flag. expect names what
  // MainController::battle must point to afterwards.
  struct Case {
    const char* name;
    bool held;
    const char* screen;
    Code code;
    bool carries, finished;
    enum { Null, Kept, Replaced } expect;
  };
  // A success that brings a battle replaces the current one, except that a finished battle is
  // ignored when none is held. A success without a battle changes nothing, and an error drops the
  // held battle only outside the battle screen.
  const Case cases[] = {
      {"new unfinished battle", false, "World", Code::SUCCESS, true, false, Case::Replaced},
      {"finished battle with none held", false, "World", Code::SUCCESS, true, true, Case::Null},
      {"finished battle while one is held", true, "Battle", Code::SUCCESS, true, true,
       Case::Replaced},
      {"success without a battle", true, "Battle", Code::SUCCESS, false, false, Case::Kept},
      {"error outside the battle screen", true, "World", Code::ERROR, false, false, Case::Null},
      {"error on the battle screen", true, "Battle", Code::ERROR, false, false, Case::Kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The manager's object outlives the change of screen, which is why ws_ stays usable from row
    // to row.
    Open(c.screen);
    std::shared_ptr<velmora::Battle> held;
    if (c.held) {
      held = std::make_shared<velmora::Battle>();
      held->id = "held";
      held->firstTeamfocus.emplace();
      // Filled in so that the check after the switch can see it being emptied.
      held->firstTeamfocus->Set("acc-1", std::string("acc-2"));
    }
    MainController::battle = held;
    VelmoraMessage m = Message(Command::BATTLE, c.code);
    if (c.carries) {
      m.battle = std::make_shared<velmora::Battle>();
      m.battle->id = "pushed";
      m.battle->isFinished = c.finished;
    }
    // Called directly, without socket or queue, so the outcome depends only on the state set up
    // above.
    ws_->RunComand(m);
    switch (c.expect) {
      case Case::Null:
        EXPECT_EQ(MainController::battle, nullptr);
        break;
      case Case::Kept:
        // Compares pointers: the same object must still be there, not an equal copy.
        EXPECT_EQ(MainController::battle, held);
        break;
      case Case::Replaced:
        EXPECT_EQ(MainController::battle, m.battle);
        break;
    }
    // A success empties the focus of the battle held before, even when that battle is being
    // replaced. The local shared pointer keeps the old object alive for this check.
    if (held && c.code == Code::SUCCESS) {
      EXPECT_FALSE(held->firstTeamfocus);
    }
  }
}

TEST_F(Session, UpdatesChangeTheCharacterOnlyWhenTheyCarryOne) {
  auto hero = std::make_shared<velmora::VelmoraCharacter>();
  hero->avatarId = 3;
  MainController::character = hero;
  ws_->RunComand(Message(Command::UPDATE, Code::SUCCESS));
  // A success without a character must leave the current one alone and not reset it to null.
  EXPECT_EQ(MainController::character, hero);

  VelmoraMessage avatar = Message(Command::UPDATE, Code::UPDATE_AVATAR);
  avatar.character = std::make_shared<velmora::VelmoraCharacter>();
  avatar.character->avatarId = 9;
  ws_->RunComand(avatar);
  // An avatar update writes the new id into the existing character, from 3 to 9, so code that
  // holds the pointer sees the change.
  EXPECT_EQ(MainController::character, hero);
  EXPECT_EQ(hero->avatarId, 9);

  VelmoraMessage stats = Message(Command::UPDATE, Code::UPDATE_STATS);
  stats.character = std::make_shared<velmora::VelmoraCharacter>();
  ws_->RunComand(stats);
  // A stats update, by contrast, swaps in the object that came with the message.
  EXPECT_EQ(MainController::character, stats.character);
}

// A known command with a code it does not handle is reported just like a command that is not
// handled at all. The line names only the command, so the two UPDATE messages give two matching
// lines.
TEST_F(Session, UnknownCommandsAndCodesAreLoggedByName) {
  const auto mark = LogMark();
  ws_->RunComand(Message(Command::UPDATE, Code::BATTLE_ACCEPT));
  ws_->RunComand(Message(Command::UPDATE, Code::ERROR));
  ws_->RunComand(Message(Command::VERIFYNAME, Code::SUCCESS));
  ws_->RunComand(Message(Command::BATTLE_REGISTRATION, Code::ONE_TO_ONE));
  EXPECT_EQ(Count(mark, "Uncnown command: UPDATE"), 2);
  EXPECT_EQ(Count(mark, "Uncnown command: VERIFYNAME"), 1);
  EXPECT_EQ(Count(mark, "Uncnown command: BATTLE_REGISTRATION"), 1);
}

TEST_F(Session, AFailingMessageDoesNotStopTheNextOne) {
  Connect();
  // Without a character the avatar update has nothing to write into, which is what makes the first
  // message fail.
  MainController::character = nullptr;
  peer_.SendText(Envelope(Command::UPDATE, Code::UPDATE_AVATAR, R"(,"character":{"avatarId":4})"));
  peer_.SendText(Envelope(Command::AUTH, Code::SUCCESS, HeroOfLevel(8)));
  ASSERT_TRUE(Deliver(2));
  const auto mark = LogMark();
  // One frame per message: the first fails, and the second must still be applied in the next.
  engine().Step(2);
  EXPECT_TRUE(Logged(mark, "SUCCESS SET_AVATAR"));
  EXPECT_TRUE(Logged(mark, "could not be applied"));
  ASSERT_TRUE(MainController::character);
  EXPECT_EQ(MainController::character->lvl, 8);
}

TEST_F(Session, ChatAndAvatarNoticesReachTheirListenersOnlyWhileTheyExist) {
  auto& screen = GameObject::Create("Chat").AddComponent<InviteRecorder>();
  // The screen is passed as the owner of the subscription, which is what ends it when the screen
  // is destroyed.
  ws_->events.chatMessage.Connect(screen, [&screen](const velmora::Ptr<velmora::ChatMessage>& m) {
    screen.chat.push_back(m && m->message ? *m->message : "(none)");
  });
  ws_->events.avatarChanged.Connect(screen, [&screen] { ++screen.avatarChanges; });
  std::vector<Command> applied;
  ws_->events.applied.Connect(
      screen, [&applied](const VelmoraMessage& m) { applied.push_back(m.command); });

  VelmoraMessage chat = Message(Command::UPDATE, Code::CHAT_MSG);
  ws_->RunComand(chat);  // a notice without its message still counts
  chat.chatMessage = std::make_shared<velmora::ChatMessage>();
  chat.chatMessage->message = "hello";
  ws_->RunComand(chat);
  // The avatar update needs a character to write to, or it would fail before the notice.
  MainController::character = std::make_shared<velmora::VelmoraCharacter>();
  VelmoraMessage avatar = Message(Command::UPDATE, Code::UPDATE_AVATAR);
  avatar.character = std::make_shared<velmora::VelmoraCharacter>();
  ws_->RunComand(avatar);
  EXPECT_EQ(screen.chat, (std::vector<std::string>{"(none)", "hello"}));
  EXPECT_EQ(screen.avatarChanges, 1);
  // The applied event fires once for each message run: two chats and one avatar.
  EXPECT_EQ(applied, (std::vector<Command>{Command::UPDATE, Command::UPDATE, Command::UPDATE}));

  engine::Object::Destroy(&screen.gameObject());
  // Gives the destruction a frame to take effect before the messages are run again.
  engine().Step(1);
  ws_->RunComand(chat);  // the screen is gone: nobody is called
  ws_->RunComand(avatar);
  EXPECT_EQ(ws_->events.chatMessage.ListenerCount(), 0u);
  EXPECT_EQ(ws_->events.avatarChanged.ListenerCount(), 0u);
}

TEST_F(Session, PartyMessagesSetOrClearTheParty) {
  VelmoraMessage update = Message(Command::UPDATE, Code::PARTY_UPDATE);
  update.party = std::make_shared<velmora::Party>();
  update.party->partyId = "p1";
  ws_->RunComand(update);
  EXPECT_EQ(MainController::Party, update.party);

  VelmoraMessage invite = Message(Command::PARTY_INVITE, Code::SUCCESS);
  invite.invite = std::make_shared<velmora::PartyInvite>();
  invite.invite->partyId = "p2";
  ws_->RunComand(invite);
  EXPECT_TRUE(party_->activeSelf());
  EXPECT_EQ(invites_->parties, std::vector<std::string>{"p2"});
  // An invitation only opens the window; the current party stays until something else changes it.
  EXPECT_EQ(MainController::Party, update.party);

  // The message shares this object, so setting the flag here changes what the second run sees. A
  // deleted invitation closes the window and also clears the party.
  invite.invite->deleted = true;
  ws_->RunComand(invite);
  EXPECT_FALSE(party_->activeSelf());
  EXPECT_EQ(MainController::Party, nullptr);
}

TEST_F(Session, SilenceOnTheWorldShowsTheWindowWhichHidesItselfAfterTenSeconds) {
  Connect();
  // The limit is 15 seconds of silence: 14 is just short of it, and the 2 more below make 16.
  engine().Advance(14);
  EXPECT_FALSE(reconnect_->activeSelf());
  engine().Advance(2);
  EXPECT_TRUE(reconnect_->activeSelf());
  // The window opened at 15 and hides at 25; the clock now stands at 26.2.
  engine().Advance(10.2);
  EXPECT_FALSE(reconnect_->activeSelf());
  EXPECT_EQ(ws_->websocket->GetState(), State::Open);  // in the foreground nothing is cancelled

  // This brings the silence to 32.2 seconds, and the window is up again although no message came
  // in between.
  engine().Advance(6);
  ASSERT_TRUE(reconnect_->activeSelf());
  peer_.SendText(Envelope(Command::PING, Code::SUCCESS));
  // No frame runs here, so the ping hides the window as it arrives and does not wait for a queue.
  ASSERT_TRUE(Io([&] { return !reconnect_->activeSelf(); }));
}

TEST_F(Session, SilenceInTheBackgroundCancelsTheConnectionAndReconnects) {
  Connect();
  engine().SetApplicationFocus(false);
  // Losing focus arms the cancelling; in the foreground the same timer merely hides the window.
  EXPECT_TRUE(ws_->_canCncel);
  const auto mark = LogMark();
  engine().Advance(25.5);  // window at 15 s, its timer cancels at 25 s
  ASSERT_TRUE(Io([&] { return Count(mark, "Silent reconnection started...") > 0; }));
  EXPECT_TRUE(Logged(mark, "Connection closed! Abnormal"));
}

TEST_F(Session, FailuresReachTheCrashLogWithTheirTexts) {
  velmora_test::TempFolder data;
  // Sends the log to a temporary folder, so the crash file read below holds only this test's
  // entries.
  engine::log::Init(data.path());
  Connect();
  const auto mark = LogMark();
  peer_.SendText(std::string(5 * 1024 * 1024, 'x'));  // above the socket's limit: an error
  ASSERT_TRUE(Io([&] { return Count(mark, "Error! ") > 0; }));
  engine().SetApplicationFocus(false);
  engine().Advance(25.5);  // the window's timer cancels the connection
  ASSERT_TRUE(Io([&] { return Count(mark, "Silent reconnection started...") > 0; }));
  // The new connection must be open before time moves on, so that the reconnection finds it open
  // at its five-second check and finishes.
  ASSERT_TRUE(Io([&] { return ws_->websocket->GetState() == State::Open; }));
  // The total reaches 30.7 seconds here and 45.7 after the next step, just past the 45 of the
  // background timer.
  engine().Advance(5.2);
  engine().Advance(15);  // 45 s in the background without a message
  // The log is closed before its file is read back.
  engine::log::Shutdown();
  std::ifstream file(data.path() / "crashlog.jsonl");
  const std::string crashLog((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  // Only presence is checked, not order or number.
  for (const char* text :
       {"Error! on ws: ", "Reconncet by time 2", "Connection closed! Status:Abnormal",
        R"("key":"Silent reconnection","value":"Open")", "Reconncet by time 1"}) {
    EXPECT_NE(crashLog.find(text), std::string::npos) << text;
  }
}

TEST_F(Session, ResumingWithoutAnyMessageCancelsAfterFortyFiveSeconds) {
  Open("Auth");  // no reconnect window here: only the background timer acts
  Connect();
  engine().SetApplicationPause(true);
  engine().SetApplicationPause(false);
  // Coming back to the foreground does not disarm the cancelling by itself.
  EXPECT_TRUE(ws_->_canCncel);
  const auto mark = LogMark();
  // At 44 seconds nothing may have happened yet; 1.5 more pass the limit of 45.
  engine().Advance(44);
  EXPECT_EQ(Count(mark, "Silent reconnection started..."), 0);
  engine().Advance(1.5);
  ASSERT_TRUE(Io([&] { return Count(mark, "Silent reconnection started...") > 0; }));
}

TEST_F(Session, NormalCloseStartsNothingAbnormalCloseReconnectsOnceAtATime) {
  Connect();
  auto mark = LogMark();
  // 1000 is the WebSocket code for a normal closure.
  peer_.Close(1000);
  ASSERT_TRUE(Io([&] { return ws_->websocket->GetState() == State::Closed; }));
  // Longer than the five seconds between attempts, so a reconnection started by mistake would
  // show.
  engine().Advance(6);
  EXPECT_EQ(Count(mark, "Silent reconnection started..."), 0);
  EXPECT_TRUE(ws_->_silentRutine.isDone());

  Connect();  // the token exchange connects again on a fresh socket
  // A new mark keeps the lines of the normal close out of the counts below.
  mark = LogMark();
  peer_.Kill();
  ASSERT_TRUE(Io([&] { return Count(mark, "Silent reconnection started...") == 1; }));
  EXPECT_TRUE(Logged(mark, "Connection closed! Abnormal"));
  // The reconnection reaches the peer; dropped again at once, it starts no second one.
  ASSERT_TRUE(Io([&] { return ws_->websocket->GetState() == State::Open; }));
  peer_.Kill();
  ASSERT_TRUE(Io([&] { return Count(mark, "Connection closed! Abnormal") == 2; }));
  // The second drop finds the first reconnection still waiting out its five seconds, so it must
  // not start another beside it.
  EXPECT_EQ(Count(mark, "Silent reconnection started..."), 1);
  // Five seconds after it began, the closed socket makes it try again.
  engine().Advance(5.2);
  EXPECT_EQ(Count(mark, "Silent reconnection started..."), 2);
  EXPECT_TRUE(Logged(mark, "Silent reconnection finished: Closed"));
}

TEST_F(Session, SilentReconnectionOnTheSignInScreenEndsByLoadingIt) {
  Open("Auth");
  Connect();
  // Past the 15 seconds that would open the window on the World screen.
  engine().Advance(16);
  EXPECT_FALSE(reconnect_->activeSelf());  // no window on the sign-in screen
  // The scene's name is the same before and after, so this object is the witness: it disappears
  // only if the screen is loaded anew.
  GameObject::Create("Marker");
  const auto mark = LogMark();
  peer_.Kill();
  ASSERT_TRUE(Io([&] { return Count(mark, "Silent reconnection started...") == 1; }));
  engine().Advance(5.5);
  // The text stops before the state, because the attempt may end either way and the screen is
  // loaded regardless.
  EXPECT_TRUE(Logged(mark, "Silent reconnection finished: "));
  EXPECT_EQ(Scene(), "Auth");
  EXPECT_EQ(GameObject::Find("Marker"), nullptr);  // the screen was loaded again
}

TEST_F(Session, FramesThatAreNoMessageAreDroppedAndKeepTheSilence) {
  Connect();
  // Gives the silence a value that a wrongly accepted frame would visibly reset.
  engine().Advance(3);
  const auto mark = LogMark();
  // Well-formed JSON, but with a command that does not exist; the next text is not JSON at all.
  peer_.SendText(R"({"command":"NOPE","code":"SUCCESS"})");
  peer_.SendText("not json at all");
  peer_.SendText(std::string(5 * 1024 * 1024, 'x'));  // above the socket's limit
  // The oversized text was sent last, so once its error is logged the two before it have been
  // handled as well. It counts as an error and not as a dropped message, hence the 2 below.
  ASSERT_TRUE(Io([&] { return Count(mark, "Error! ") == 1; }));
  EXPECT_EQ(Count(mark, "is not a message and was dropped"), 2);
  EXPECT_TRUE(ws_->IncomingMessages.empty());
  EXPECT_GE(ws_->TimeToReconectWindow, 3);  // only messages reset the silence

  peer_.SendText(Envelope(Command::AUTH, Code::SUCCESS, HeroOfLevel(2)));
  ASSERT_TRUE(Deliver(1));
  engine().Step(1);
  EXPECT_NE(MainController::character, nullptr);
  // Neither bad texts nor an oversized one cost the connection.
  EXPECT_EQ(ws_->websocket->GetState(), State::Open);
  EXPECT_EQ(Count(mark, "Silent reconnection started..."), 0);
}

TEST_F(Session, InvalidTextClosesAndReconnects) {
  Connect();
  const auto mark = LogMark();
  // The byte C3 opens a two-byte UTF-8 sequence, but 28 is a plain parenthesis and cannot continue
  // it. A text frame must be valid UTF-8, so the connection is closed instead of the text being
  // dropped.
  peer_.SendText(std::string("{\"command\":\"AUTH\",\"x\":\"\xC3\x28\"}"));
  ASSERT_TRUE(Io([&] { return Count(mark, "Silent reconnection started...") == 1; }));
  EXPECT_TRUE(Logged(mark, "Connection closed! InvalidData"));
  EXPECT_EQ(MainController::character, nullptr);
}

TEST_F(Session, TheTokenIsNeverLogged) {
  // Set before connecting, so that the AUTH message really carries it.
  velmora::state::FireAuth::VelmoraToken = "secret-session-7f3a";
  Connect();
  // Lets the silence grow to 3 seconds, so a value below 0.5 proves that the ping with the second
  // token has been processed.
  engine().Advance(3);
  peer_.SendText(R"({"command":"PING","code":"SUCCESS","token":"other-secret-91"})");
  ASSERT_TRUE(Io([&] { return ws_->TimeToReconectWindow < 0.5; }));
  // Called without a mark, so the lines from connecting are searched too.
  for (const auto& line : engine::log::RecentLines()) {
    EXPECT_EQ(line.text.find("secret-session-7f3a"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("other-secret-91"), std::string::npos) << line.text;
  }
}

TEST_F(Session, TextsThatCannotBeSentWaitAndGoOutOnePerFrameOnceOpen) {
  VelmoraMessage first = Message(Command::BATTLE_CANCELLATION, Code::SUCCESS);
  VelmoraMessage second = Message(Command::UPDATE, Code::UPDATE_STATS);
  // There is no socket yet, so both texts stay in the static queue.
  WebsoketManager::SendHMessage(first);
  WebsoketManager::SendHMessage(second);
  ASSERT_EQ(WebsoketManager::OutgoingMessages.size(), 2u);
  Connect();
  // One waiting text goes out per frame, so two frames empty the queue.
  engine().Step(2);
  ASSERT_TRUE(Io([&] { return peer_.Received().size() >= 3; }));
  const auto received = peer_.Received();
  // AUTH is sent on opening and therefore precedes the texts that were waiting longer.
  EXPECT_NE(received[0].find("\"AUTH\""), std::string::npos);
  EXPECT_NE(received[1].find("\"BATTLE_CANCELLATION\""), std::string::npos);
  EXPECT_NE(received[2].find("\"UPDATE_STATS\""), std::string::npos);
  EXPECT_TRUE(WebsoketManager::OutgoingMessages.empty());
}

TEST_F(Session, ChoicesHandedToAConnectionThatDiedSilentlyAreSentAgainAfterReconnecting) {
  Connect();
  // Confirmed: the server spoke after the first registration, so it is not sent again.
  VelmoraMessage confirmed = Message(Command::BATTLE_REGISTRATION, Code::ONE_TO_ONE);
  WebsoketManager::SendHMessage(confirmed);
  ASSERT_TRUE(Io([&] { return ReceivedWith("\"ONE_TO_ONE\"").size() == 1; }));
  peer_.SendText(Envelope(Command::PING, Code::SUCCESS));
  // Exactly zero can be expected because Io runs no frames that would add to the silence.
  ASSERT_TRUE(Io([&] { return ws_->TimeToReconectWindow == 0; }));

  // The server dies; before the client sees the close, three choices are handed over.
  const auto mark = LogMark();
  // Nothing dispatches the socket between this and the sends below, so the client still takes the
  // connection for open and hands the texts over.
  peer_.Kill();
  VelmoraMessage stat = Message(Command::UPDATE, Code::UPDATE_STATS);
  stat.stat = velmora::Stats::AGILITY;
  VelmoraMessage avatar = Message(Command::UPDATE, Code::UPDATE_AVATAR);
  avatar.character = std::make_shared<velmora::VelmoraCharacter>();
  avatar.character->avatarId = 4;
  for (const VelmoraMessage& m :
       {Message(Command::BATTLE_REGISTRATION, Code::TWO_TO_TWO), stat, avatar})
    WebsoketManager::SendHMessage(m);
  // The dead connection delivers none of the three, so what arrives beyond this count belongs to
  // the new one: one AUTH and three repeats, 4 in all.
  const std::size_t before = peer_.Received().size();
  // The close, the silent reconnection, the new AUTH, then the three again, in order.
  ASSERT_TRUE(Io([&] { return Count(mark, "Silent reconnection started...") == 1; }));
  ASSERT_TRUE(Io([&] { return peer_.Received().size() >= before + 4; })) << peer_.Received().size();
  const auto received = peer_.Received();
  std::vector<std::string> after(received.begin() + static_cast<std::ptrdiff_t>(before),
                                 received.end());
  ASSERT_GE(after.size(), 4u);
  EXPECT_NE(after[0].find("\"AUTH\""), std::string::npos) << after[0];
  EXPECT_NE(after[1].find("\"TWO_TO_TWO\""), std::string::npos) << after[1];
  EXPECT_NE(after[2].find("\"AGILITY\""), std::string::npos) << after[2];
  EXPECT_NE(after[3].find("\"avatarId\""), std::string::npos) << after[3];
  // The message was handed over without a token, so the stamp is added on sending.
  EXPECT_NE(after[3].find("\"token\""), std::string::npos) << "stamped afresh";
  EXPECT_EQ(ReceivedWith("\"ONE_TO_ONE\"").size(), 1u) << "a confirmed one is not repeated";
  EXPECT_TRUE(Logged(mark, "Sending again 3 message(s)"));

  // Once the server speaks on the new connection they count as arrived: a later loss sends
  // nothing again.
  peer_.SendText(Envelope(Command::PING, Code::SUCCESS));
  ASSERT_TRUE(Io([&] { return ws_->TimeToReconectWindow == 0; }));
  // Marked before the second loss, so the repeats logged for the first are not counted.
  const auto second = LogMark();
  peer_.Kill();
  ASSERT_TRUE(Io([&] { return Logged(second, "Connection closed! Abnormal"); }));
  engine().Advance(5.2);  // the running reconnection tries again five seconds after it began
  ASSERT_TRUE(Io([&] { return Count(second, "Connection open!") == 1; }));
  // The ping confirmed the three choices, so nothing is left to repeat.
  EXPECT_FALSE(Logged(second, "Sending again"));
}

TEST_F(Session, RestartNoticeShowsItsTextAndQuitsAfterTenSeconds) {
  Connect();
  const auto mark = LogMark();
  peer_.SendText(Envelope(Command::UPDATE, Code::UPDATE_DISCONNECTED));
  ASSERT_TRUE(Deliver(1));
  // The notice is applied in this frame, and the ten seconds run from here: 9.5 is too early, 10.1
  // is past it.
  engine().Step(1);
  EXPECT_TRUE(reconnect_->activeSelf());
  EXPECT_TRUE(Logged(mark, "SERVER SEND DISCONNECTED"));
  EXPECT_EQ(reconnectText_->text,
            "<color=#D03A39>Server rebooting in 10 seconds... </color> \n  We try to improve game "
            "for you :)");
  engine().Advance(9.5);
  EXPECT_FALSE(engine().quitRequested());
  engine().Advance(0.6);
  EXPECT_TRUE(engine().quitRequested());
}

}  // namespace
