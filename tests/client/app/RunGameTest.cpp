/*
 * Runs the whole game inside the test process through RunGame, with a made-up environment and
 * string streams in place of the real ones. Options gives a short headless run of a one-object
 * scene tree, and each test changes only what it is about before Start runs it. The results are
 * then read from the status, the error text, the log and files in the data folder, and the global
 * Settings, which keep their values after RunGame returns.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "TempFolder.h"
#include "client/app/Game.h"
#include "engine/driver/Server.h"
#include "engine/storage/Settings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kScene =
    R"({"objects": [{"name": "Canvas", "children": [{"name": "Title"}]}]})";

// The -1 is none of the statuses the tests expect, so an Outcome that was never filled in cannot
// pass.
struct Outcome {
  int status = -1;
  std::string out, err;
};

class RunGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp.path() / "content" / "scenes");
    std::ofstream(tmp.path() / "content" / "scenes" / "Main.scene.json") << kScene;
  }
  velmora::GameOptions Options() {
    velmora::GameOptions o;
    o.headless = true;
    o.dataDir = tmp.path() / "data";
    o.scene = "Main";
    // The frame limit is what makes the run end by itself.
    o.frames = 5;
    o.assignments = {"contentRoot=" + (tmp.path() / "content").string()};
    return o;
  }
  Outcome Start(const velmora::GameOptions& o, std::map<std::string, std::string> extraEnv = {}) {
    std::map<std::string, std::string> vars = {{"HOME", (tmp.path() / "home").string()}};
    // merge leaves existing keys alone, so extraEnv can add variables such as DISPLAY but cannot
    // replace HOME.
    vars.merge(extraEnv);
    // Hands RunGame a lookup over the map alone, so variables of the real process are not seen
    // through it.
    auto env = [vars](const char* name) -> std::optional<std::string> {
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
    std::ostringstream out, err;
    Outcome r;
    r.status = velmora::RunGame(o, env, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }
  velmora_test::TempFolder tmp;
};

TEST_F(RunGameTest, AHeadlessRunOfASceneForSomeFramesEndsWellWithoutADisplay) {
  const auto r = Start(Options());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(tmp.path() / "data" / "prefs.sqlite3"));
  // The log is read only after RunGame has returned.
  std::ifstream log(tmp.path() / "data" / "velmora.log");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("Scene \"Main\" loaded"), std::string::npos) << text.str();
  // The XDG folders under HOME were made for configuration and cache.
  EXPECT_TRUE(fs::is_directory(tmp.path() / "home" / ".config" / "velmora"));
  EXPECT_TRUE(fs::is_directory(tmp.path() / "home" / ".cache" / "velmora"));
}

TEST_F(RunGameTest, FailuresEndWithAStatusAndAMessageSayingWhatToDo) {
  struct Case {
    const char* name;
    std::function<void(velmora::GameOptions&)> change;
    std::map<std::string, std::string> env;
    int status;
    const char* message;
  };
  // This server listens until the test ends, so its port is taken when the last case asks the game
  // to use it.
  engine::driver::Server busy;
  std::string error;
  ASSERT_TRUE(busy.Listen(0, error)) << error;
  // Status 2 goes with a display, assignment or configuration file that cannot be used, and status
  // 1 with a scene that is not found or a port that is taken. Each message must name the option,
  // form, file or address concerned.
  const Case cases[] = {
      {"no display", [](auto& o) { o.headless = false; }, {}, 2, "--headless"},
      {"a display that cannot be reached",
       [](auto& o) { o.headless = false; },
       {{"DISPLAY", ":0"}},
       2,
       "--headless"},
      {"unknown scene", [](auto& o) { o.scene = "Nowhere"; }, {}, 1, "Nowhere.scene.json"},
      {"bad assignment", [](auto& o) { o.assignments.push_back("novalue"); }, {}, 2, "KEY=VALUE"},
      {"bad configuration file",
       [this](auto& o) {
         // The bad file is written when the case is applied, just before Start, and is closed at
         // the end of this statement.
         std::ofstream(tmp.path() / "bad.json") << "{ not json";
         o.configFile = tmp.path() / "bad.json";
       },
       {},
       2,
       "bad.json is not valid JSON"},
      {"busy driver port",
       [&](auto& o) { o.driverPort = busy.port(); },
       {},
       1,
       "cannot listen on 127.0.0.1"},
  };
  // The window library reads the process environment: no video driver of it can start here.
  setenv("SDL_VIDEODRIVER", "velmora-test-none", 1);
  // Every case starts from fresh Options, so one change does not carry over to the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = Options();
    c.change(o);
    const auto r = Start(o, c.env);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The variable belongs to the whole test process and would otherwise reach the tests that run
  // after this one.
  unsetenv("SDL_VIDEODRIVER");
}

TEST_F(RunGameTest, ConfigurationValuesComeFromTheUserFileThenConfigThenEachSet) {
  const auto home = tmp.path() / "home";
  fs::create_directories(home / ".config" / "velmora");
  // The three keys are set in one, two and three places: serverURL here only, serverWS also in
  // run.json, and cloudURL in a --set as well. The expected "user", "file" and "set" thus show
  // each source winning over the one before it.
  std::ofstream(home / ".config" / "velmora" / "config.json")
      << R"({"serverURL":"user","serverWS":"user","cloudURL":"user"})";
  std::ofstream(tmp.path() / "run.json") << R"({"serverWS":"file","cloudURL":"file"})";
  auto o = Options();
  o.configFile = tmp.path() / "run.json";
  o.assignments.push_back("cloudURL=set");
  ASSERT_EQ(Start(o).status, 0);
  EXPECT_EQ(engine::Settings::Get("serverURL"), "user");
  EXPECT_EQ(engine::Settings::Get("serverWS"), "file");
  EXPECT_EQ(engine::Settings::Get("cloudURL"), "set");
  EXPECT_EQ(engine::Settings::Get("dataDir"), (tmp.path() / "data").string());
}

TEST_F(RunGameTest, WithoutAServerTheGameRunsItsOwnRealmAndStopsItAtTheEnd) {
  ASSERT_EQ(Start(Options()).status, 0);
  std::ifstream log(tmp.path() / "data" / "velmora.log");
  std::stringstream text;
  text << log.rdbuf();
  const auto at = text.str().find("(process ");
  ASSERT_NE(at, std::string::npos) << text.str();
  // "(process " is nine characters long, so at + 9 is the first digit, and stoi stops at whatever
  // follows the number: "(process 4321)" gives 4321.
  const pid_t pid = std::stoi(text.str().substr(at + 9));
  EXPECT_NE(text.str().find("Local realm started at http://127.0.0.1:"), std::string::npos);
  EXPECT_NE(text.str().find("Local realm stopped"), std::string::npos);
  // Every address pointed at it; it ended with the game and left its data behind.
  EXPECT_TRUE(engine::Settings::Get("serverWS")->starts_with("ws://127.0.0.1:"));
  EXPECT_TRUE(engine::Settings::Get("cloudURL")->starts_with("http://127.0.0.1:"));
  // Signal 0 sends nothing and only asks whether the process exists. A zombie would still count as
  // existing, so the realm must have been reaped as well as ended.
  EXPECT_NE(kill(pid, 0), 0);
  EXPECT_TRUE(fs::exists(tmp.path() / "data" / "realm" / "realm.db"));
  // The database outlives the run, but realm.json must be gone once the realm has stopped.
  EXPECT_FALSE(fs::exists(tmp.path() / "data" / "realm" / "realm.json"));

  // A file store configured elsewhere is kept: the realm fills only the game server's addresses.
  {
    auto o = Options();
    // Only cloudURL is given, so the realm still starts and fills in the other two addresses.
    o.assignments.push_back("cloudURL=http://127.0.0.1:9");
    ASSERT_EQ(Start(o).status, 0);
    EXPECT_EQ(engine::Settings::Get("cloudURL"), "http://127.0.0.1:9");
    EXPECT_TRUE(engine::Settings::Get("serverURL").value_or("").starts_with("http://127.0.0.1:"));
    EXPECT_TRUE(engine::Settings::Get("serverWS").value_or("").starts_with("ws://127.0.0.1:"));
  }

  // A configured server skips it.
  fs::remove_all(tmp.path() / "data" / "realm");
  auto o = Options();
  o.assignments.push_back("serverURL=http://127.0.0.1:9");
  o.assignments.push_back("serverWS=ws://127.0.0.1:9/test");
  ASSERT_EQ(Start(o).status, 0);
  // The folder was removed before this run, so its absence now shows that no realm was started.
  EXPECT_FALSE(fs::exists(tmp.path() / "data" / "realm"));
  EXPECT_EQ(engine::Settings::Get("serverURL"), "http://127.0.0.1:9");
}

}  // namespace
