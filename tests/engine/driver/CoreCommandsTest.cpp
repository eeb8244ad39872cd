/*
 * Tests the driver's commands end to end: a client sends JSON requests to a real server, which
 * answers from a running engine. The fixture writes two scenes to a temporary folder, loads Main
 * and connects. Client and server share one thread, so the server is polled while the client waits
 * for its answer. Game time moves only through commands such as step, advance and wait, which lets
 * the tests predict when the Script component changes the scene.
 */
#include "engine/driver/CoreCommands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "DriverClient.h"
#include "TempFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/driver/Server.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"

using engine::driver::Server;
using velmora_test::DriverClient;
namespace fs = std::filesystem;

namespace {

// A sign with a text, a counter and handlers the driver calls.
class Sign : public engine::Component {
 public:
  std::string text;
  int count = 0;
  void Bump(int by) { count += by; }
  void Say(std::string s) { text = std::move(s); }
  // Lets a test see that an exception from a handler comes back as an error response and does not
  // end the process.
  void Break() { throw std::runtime_error("the sign broke"); }
  // The order of the fields matters to the tests, as an error message lists them as "text, count".
  static void Reflect(engine::TypeBuilder& t) {
    t.Field("text", &Sign::text).Field("count", &Sign::count);
    t.Method("Bump", &Sign::Bump).Method("Say", &Sign::Say).Method("Break", &Sign::Break);
  }
};

// After `delay` seconds of clock time: shows the object `reveal` and sets the sign's text to
// "Victory"; a second later loads the scene `next` when one is named.
class Script : public engine::Component {
 public:
  float delay = 2;
  engine::Ref<engine::GameObject> reveal;
  engine::Ref<Sign> sign;
  std::string next;
  void Start() override { StartCoroutine(Run()); }
  engine::Routine Run() {
    co_await engine::WaitForSeconds{delay};
    // The references are looked up after the wait, not before it, because the objects may have
    // gone in the meantime; a missing one is skipped.
    if (auto* r = reveal.get()) r->SetActive(true);
    if (auto* s = sign.get()) s->text = "Victory";
    co_await engine::WaitForSeconds{1};
    if (!next.empty()) engine::SceneManager::LoadScene(next);
  }
  static void Reflect(engine::TypeBuilder& t) {
    t.Field("delay", &Script::delay).Field("reveal", &Script::reveal).Field("sign", &Script::sign);
    t.Field("next", &Script::next);
  }
};

// Hidden starts inactive and Director reveals it after 2 seconds, then asks for Second about a
// second later. The timeouts in the wait test are chosen around these two moments.
constexpr const char* kMain = R"({"objects": [
  {"name": "Canvas", "tag": "UI", "children": [
    {"name": "Title", "id": "title", "components": [
      {"type": "Sign", "id": "sign", "fields": {"text": "Welcome", "count": 1}}]},
    {"name": "Hidden", "id": "hidden", "active": false}]},
  {"name": "Director", "components": [
    {"type": "Script", "fields": {"delay": 2, "reveal": {"ref": "hidden"},
                                  "sign": {"ref": "sign"}, "next": "Second"}}]}
]})";
constexpr const char* kSecond = R"({"objects": [{"name": "Arrived", "tag": "UI"}]})";

class DriverCommandsTest : public ::testing::Test {
 protected:
  // The types must be registered and both files written before Main is loaded. The client comes
  // last because it needs the port of a listening server.
  void SetUp() override {
    engine::ComponentRegistry::Register<Sign>();
    engine::ComponentRegistry::Register<Script>();
    fs::create_directories(content.path() / "scenes");
    std::ofstream(content.path() / "scenes" / "Main.scene.json") << kMain;
    std::ofstream(content.path() / "scenes" / "Second.scene.json") << kSecond;
    engine::EngineOptions options;
    options.contentRoot = content.path();
    engine_ = std::make_unique<engine::Engine>(options);
    engine_->LoadSceneNow("Main");
    engine::driver::RegisterCoreCommands();
    std::string error;
    // Port 0 lets the system pick a free one, which port() then reports. A failed ASSERT here also
    // keeps the test body from running without a server.
    ASSERT_TRUE(server.Listen(0, error)) << error;
    client = std::make_unique<DriverClient>(server.port());
  }
  // The state provider is set through a free function and would outlive this fixture, so it is
  // cleared for the test that expects none to be registered.
  void TearDown() override {
    engine::driver::SetStateProvider(nullptr);
    client.reset();
    engine_.reset();
  }
  // The callback keeps polling the server while the client waits. Without it the request would
  // never be answered, since no other thread serves it.
  rapidjson::Document Call(const std::string& request) {
    return client->Call(request, [this] { server.Poll(1); });
  }
  // The result of a request that must succeed.
  rapidjson::Document Ok(const std::string& request) {
    auto d = Call(request);
    EXPECT_TRUE(d["ok"].GetBool())
        << request << " -> " << (d["error"].IsString() ? d["error"].GetString() : "");
    return d;
  }
  // The counterpart of Ok: the request must fail, and the message is returned for the caller to
  // search. An error that is not a text yields an empty string, in which no expected fragment is
  // found.
  std::string Error(const std::string& request) {
    auto d = Call(request);
    EXPECT_FALSE(d["ok"].GetBool()) << request;
    return d["error"].IsString() ? d["error"].GetString() : "";
  }

  // Declared first and so destroyed last: the folder with the scene files outlasts the engine and
  // the server.
  velmora_test::TempFolder content;
  std::unique_ptr<engine::Engine> engine_;
  Server server;
  std::unique_ptr<DriverClient> client;
};

TEST_F(DriverCommandsTest, ReadsTheSceneTreeFindsObjectsAndTheirFields) {
  EXPECT_STREQ(Ok(R"({"id":1,"cmd":"scene"})")["result"].GetString(), "Main");

  // The response is kept in a local because roots below refers into it.
  auto tree = Ok(R"({"cmd":"tree"})");
  const auto& roots = tree["result"];
  ASSERT_EQ(roots.Size(), 2u);
  EXPECT_STREQ(roots[0]["name"].GetString(), "Canvas");
  EXPECT_STREQ(roots[0]["children"][1]["path"].GetString(), "Canvas/Hidden");
  EXPECT_FALSE(roots[0]["children"][1]["active"].GetBool());

  auto sub = Ok(R"({"cmd":"tree","path":"Canvas/Title"})");
  const auto& components = sub["result"]["components"];
  // Each object has a Transform, listed first, so Sign is the second entry.
  ASSERT_EQ(components.Size(), 2u);
  EXPECT_STREQ(components[1].GetString(), "Sign");

  EXPECT_EQ(Ok(R"({"cmd":"find","name":"Title"})")["result"].Size(), 1u);
  // A search by name passes over inactive objects, while the path on the next line does reach
  // Hidden.
  EXPECT_EQ(Ok(R"({"cmd":"find","name":"Hidden"})")["result"].Size(), 0u);  // inactive
  EXPECT_EQ(Ok(R"({"cmd":"find","path":"Canvas/Hidden"})")["result"].Size(), 1u);
  auto tagged = Ok(R"({"cmd":"find","tag":"UI"})");
  ASSERT_EQ(tagged["result"].Size(), 1u);
  EXPECT_STREQ(tagged["result"][0]["path"].GetString(), "Canvas");

  EXPECT_STREQ(
      Ok(R"({"cmd":"get","path":"Canvas/Title","component":"Sign","field":"text"})")["result"]
          .GetString(),
      "Welcome");
}

TEST_F(DriverCommandsTest, CallsHandlersByNameWithALiteralArgument) {
  Ok(R"({"cmd":"call","path":"Canvas/Title","component":"Sign","method":"Bump","arg":41})");
  Ok(R"({"cmd":"call","path":"Canvas/Title","component":"Sign","method":"Say","arg":"Hi"})");
  // The scene starts the counter at 1 and Bump added 41.
  EXPECT_EQ(
      Ok(R"({"cmd":"get","path":"Canvas/Title","component":"Sign","field":"count"})")["result"]
          .GetInt(),
      42);
  EXPECT_STREQ(
      Ok(R"({"cmd":"get","path":"Canvas/Title","component":"Sign","field":"text"})")["result"]
          .GetString(),
      "Hi");
}

TEST_F(DriverCommandsTest, FramesRunOnlyWhenTheDriverStepsThem) {
  // Stepping 0 frames runs nothing and so serves to read the frame number.
  const auto start = Ok(R"({"cmd":"step","frames":0})")["result"]["frame"].GetInt64();
  // Polling alone must not move the game, however often it happens.
  for (int i = 0; i < 3; ++i) server.Poll(1);
  EXPECT_EQ(Ok(R"({"cmd":"step","frames":0})")["result"]["frame"].GetInt64(), start);
  EXPECT_EQ(Ok(R"({"cmd":"step","frames":10})")["result"]["frame"].GetInt64(), start + 10);
  auto advanced = Ok(R"({"cmd":"advance","seconds":1})");
  // One second is 60 frames, on top of the 10 stepped before: start + 70. One more is allowed in
  // case the added frame times fall just short of the second.
  EXPECT_GE(advanced["result"]["frame"].GetInt64(), start + 70);
  EXPECT_LE(advanced["result"]["frame"].GetInt64(), start + 71);
}

TEST_F(DriverCommandsTest, WaitAdvancesTheVirtualClockUntilTheConditionHolds) {
  // This wait uses up the first second of the clock, and Hidden appears only at 2 seconds.
  EXPECT_NE(Error(R"({"cmd":"wait","path":"Canvas/Hidden","timeout":1})")
                .find("did not appear within 1 s"),
            std::string::npos);
  auto shown = Ok(R"({"cmd":"wait","path":"Canvas/Hidden","timeout":5})");
  // The time reported is that of the game clock, not the time since the request, which would be
  // only about 1 second here.
  EXPECT_GE(shown["result"]["time"].GetDouble(), 2.0);
  EXPECT_LT(shown["result"]["time"].GetDouble(), 2.1);
  // A timeout of 0 is enough because the script sets the text in the same step that reveals
  // Hidden, so the condition already holds.
  Ok(R"({"cmd":"wait","text":"Victory","timeout":0})");
  Ok(R"({"cmd":"wait","scene":"Second","timeout":2})");
  EXPECT_STREQ(Ok(R"({"cmd":"scene"})")["result"].GetString(), "Second");
  EXPECT_EQ(Ok(R"({"cmd":"find","path":"Arrived"})")["result"].Size(), 1u);
}

TEST_F(DriverCommandsTest, ReportsPrefsLogsAndTheRegisteredGameState) {
  engine::PlayerPrefs::SetString("PreviousScene", "World");
  engine::PlayerPrefs::SetInt("VendorId", 3);
  engine::PlayerPrefs::SetFloat("lastLocationId", 1.5f);
  EXPECT_STREQ(Ok(R"({"cmd":"prefs","key":"PreviousScene"})")["result"].GetString(), "World");
  EXPECT_EQ(Ok(R"({"cmd":"prefs","key":"VendorId"})")["result"].GetInt(), 3);
  // 1.5 has an exact binary form, so the stored float equals the double.
  EXPECT_EQ(Ok(R"({"cmd":"prefs","key":"lastLocationId"})")["result"].GetDouble(), 1.5);
  // A key that was never set is answered with null, not with an error.
  EXPECT_TRUE(Ok(R"({"cmd":"prefs","key":"absent"})")["result"].IsNull());

  engine::log::Info("driver sees this line");
  // The lines run from old to new, so the message just logged is the last. The response stays in a
  // local because the array refers into it.
  const auto logs = Ok(R"({"cmd":"logs"})");
  const auto lines = logs["result"].GetArray();
  ASSERT_FALSE(lines.Empty());
  const auto& last = lines[lines.Size() - 1];
  EXPECT_STREQ(last["text"].GetString(), "driver sees this line");
  const auto seq = last["seq"].GetUint64();
  // The number in since is exclusive: asking from the newest line on returns nothing. The doubled
  // braces are how fmt writes a literal brace.
  EXPECT_EQ(Ok(fmt::format(R"({{"cmd":"logs","since":{}}})", seq))["result"].Size(), 0u);

  EXPECT_NE(Error(R"({"cmd":"state"})").find("not registered"), std::string::npos);
  // The provider builds its value with the allocator it is handed. A member without a value must
  // reach the client as null.
  engine::driver::SetStateProvider([](engine::driver::Allocator& a) {
    engine::driver::Value v(rapidjson::kObjectType);
    v.AddMember("character", engine::driver::Value(), a);
    return v;
  });
  EXPECT_TRUE(Ok(R"({"cmd":"state"})")["result"]["character"].IsNull());
}

TEST_F(DriverCommandsTest, BadRequestsGetErrorsNamingTheProblemAndTheGameGoesOn) {
  struct Case {
    const char* request;
    const char* error;
  };
  // Each text is a fragment of the expected message. Several of them list what would have been
  // valid, such as the component's real fields, so that the driver's user can correct the request.
  const Case cases[] = {
      {R"({"cmd":"tree","path":"Canvas/Nope"})", "no object at path \"Canvas/Nope\""},
      {R"({"cmd":"get","path":"Nope","component":"Sign","field":"text"})", "no object at path"},
      {R"({"cmd":"get","path":"Canvas/Title","component":"Button","field":"text"})",
       "has no component Button (it has: Transform, Sign)"},
      {R"({"cmd":"get","path":"Canvas/Title","component":"Sign","field":"colour"})",
       "no serialized field \"colour\" (it has: text, count)"},
      {R"({"cmd":"get","path":"Canvas/Title","component":"Sign"})", "missing field \"field\""},
      {R"({"cmd":"call","path":"Canvas/Title","component":"Sign","method":"Fly"})",
       "no handler \"Fly\""},
      {R"({"cmd":"call","path":"Canvas/Title","component":"Sign","method":"Bump","arg":"x"})",
       "Bump"},
      {R"({"cmd":"call","path":"Canvas/Title","component":"Sign","method":"Say","arg":[1]})",
       "field \"arg\""},
      {R"({"cmd":"call","path":"Canvas/Title","component":"Sign","method":"Break"})",
       "the sign broke"},
      {R"({"cmd":"step","frames":-1})", "whole number"},
      {R"({"cmd":"step","frames":1.5})", "whole number"},
      {R"({"cmd":"step"})", "missing field \"frames\""},
      {R"({"cmd":"advance"})", "missing field \"seconds\""},
      {R"({"cmd":"advance","seconds":-2})", "from 0"},
      {R"({"cmd":"wait","timeout":1})", "\"scene\", \"path\" or \"text\""},
      {R"({"cmd":"find"})", "\"path\", \"name\" or \"tag\""},
      {R"({"cmd":"prefs"})", "missing field \"key\""},
  };
  for (const auto& c : cases) {
    // Adds the request to the failures reported inside this pass, which would otherwise not tell
    // which case they belong to.
    SCOPED_TRACE(c.request);
    const auto error = Error(c.request);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // After all the refused requests the connection still answers, and Main is still the active
  // scene.
  EXPECT_STREQ(Ok(R"({"cmd":"scene"})")["result"].GetString(), "Main");
}

TEST_F(DriverCommandsTest, QuitAsksTheApplicationToStop) {
  // The command only sets a flag. The engine goes on existing and the request still gets its
  // answer; stopping is up to whoever reads the flag.
  EXPECT_FALSE(engine_->quitRequested());
  Ok(R"({"cmd":"quit"})");
  EXPECT_TRUE(engine_->quitRequested());
}

}  // namespace
