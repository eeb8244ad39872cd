// Runs the built `velmora` executable as a separate process and drives it through its driver.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "../../engine/driver/DriverClient.h"
#include "TempFolder.h"
#include "engine/gfx/Bitmap.h"

// Starts the built program as a child process and judges it from outside, by its exit status, its
// output, the pictures it writes and its answers to driver commands. Process owns the child and
// both of its output channels, while the two fixtures build arguments and an environment that keep
// home, settings and data inside a temporary folder. A driver test reads the first output line to
// learn the port, connects a DriverClient, sends its commands and finishes with quit before
// waiting. Runs without a driver are bounded by a frame count, or are expected to fail at start.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// Only Canvas carries the tag, so a search for "UI" must give exactly one result, whose path is
// "Canvas".
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "tag": "UI", "children": [{"name": "Title"}]}]})";

// A child process with its standard output read through a pipe and its standard error written
// to a file (so that a talkative child never blocks on a full pipe).
class Process {
 public:
  // The given env is the child's whole environment. Nothing is inherited from the test process, so
  // a DISPLAY or XDG variable of the machine cannot change a result.
  Process(std::vector<std::string> args, const std::vector<std::string>& env,
          const fs::path& errFile)
      : errFile_(errFile) {
    // The program's path becomes argv[0] and is also the path that is started, as posix_spawn does
    // not search PATH.
    args.insert(args.begin(), VELMORA_BINARY_DIR "/client/app/velmora");
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in the order they are added: the pipe's write end
    // becomes standard output, the file becomes standard error, and the read end, which only the
    // parent uses, is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Both arrays hold pointers into args and envCopy, so neither of those may be changed or
    // destroyed before posix_spawn returns. Each array ends with a null pointer, which is how the
    // call finds its length.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The copy gives writable strings, since envp needs char* and env is const.
    std::vector<std::string> envCopy = env;
    for (auto& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawn returns the error number itself instead of setting errno, so zero is the only
    // success.
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end. While it stayed open, the pipe would never report its
    // end after the child exits, and ReadLine would use up all its rounds.
    close(out[1]);
    out_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start velmora");
  }
  // Kills and reaps a child that Wait has not collected, so a test that stops at a failed
  // assertion leaves neither a running program nor a zombie behind.
  ~Process() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }

  // The next line of standard output, waiting at most about ten seconds.
  std::optional<std::string> ReadLine() {
    // Each round first looks for a full line in what has already arrived and only then polls for
    // up to 10 ms, so 1000 empty rounds make the ten seconds. With "a\nb" buffered, the call
    // returns "a" and keeps "b" until its newline comes. A timeout and the end of the stream both
    // give nullopt.
    for (int i = 0; i < 1000; ++i) {
      if (auto nl = outText_.find('\n'); nl != std::string::npos) {
        std::string line = outText_.substr(0, nl);
        outText_.erase(0, nl + 1);
        return line;
      }
      if (!ReadSome(out_, outText_, 10)) return std::nullopt;
    }
    return std::nullopt;
  }

  // Waits (at most about ten seconds) for the process to end; its exit status, or -1.
  int Wait() {
    // A pidfd becomes readable when its process ends, which lets poll wait with a time limit;
    // waitpid has none.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      poll(&p, 1, 10000);
      close(pidfd);
    }
    int status = 0;
    // After the poll, WNOHANG only collects the status. A child that is still running makes
    // waitpid return 0, which is not pid_, so the result is -1 and the destructor kills it later.
    // If no pidfd could be opened, the call blocks until the child ends.
    if (waitpid(pid_, &status, pidfd >= 0 ? WNOHANG : 0) != pid_) return -1;
    exited_ = true;
    // A child ended by a signal has no exit status and also gives -1, so a crash cannot pass for a
    // normal exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Reads the file afresh on each call, so it also works while the child is running and then
  // returns what has been written so far. The tests print it when an assertion fails.
  std::string err() const {
    std::ifstream in(errFile_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  // False at the end of the stream.
  static bool ReadSome(int fd, std::string& into, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    // With a positive timeout, running out of time counts as "nothing yet" and returns true, so
    // that ReadLine goes round again instead of taking it for the end of the stream.
    if (poll(&p, 1, timeoutMs) != 1) return timeoutMs > 0;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    // A closed pipe also wakes poll; read then returns 0, and that is how the end of the stream is
    // noticed.
    if (n <= 0) return false;
    into.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  // Set once Wait has reaped the child. From then on the system may give the same pid to another
  // process, so the destructor must not signal it.
  bool exited_ = false;
  int out_ = -1;
  // Bytes received but not yet handed out as lines; they stay here from one ReadLine call to the
  // next.
  std::string outText_;
  fs::path errFile_;
};

// Gives each test a content folder of its own with a single scene, so the results do not depend on
// the built-in content.
class ExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp.path() / "content" / "scenes");
    // The unnamed stream is closed at the end of the statement, so the file is complete before a
    // child is started.
    std::ofstream(tmp.path() / "content" / "scenes" / "Main.scene.json") << kScene;
  }
  // Home and the XDG folders all lie below the temporary folder, so the user's own configuration
  // is neither read nor written.
  std::vector<std::string> Env() const {
    const std::string t = tmp.path().string();
    return {"HOME=" + t + "/home", "XDG_CONFIG_HOME=" + t + "/config",
            "XDG_CACHE_HOME=" + t + "/cache", "XDG_DATA_HOME=" + t + "/xdgdata"};
  }
  std::vector<std::string> Args(std::vector<std::string> more) const {
    std::vector<std::string> a = {"--headless",
                                  "--data-dir",
                                  (tmp.path() / "data").string(),
                                  "--set",
                                  "contentRoot=" + (tmp.path() / "content").string(),
                                  "--scene",
                                  "Main"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
  velmora_test::TempFolder tmp;
};

TEST_F(ExecutableTest, IsDrivenOverLoopbackAndQuitsWhenAsked) {
  // Port 0 leaves the choice of a free port to the system, so parallel runs do not collide. The
  // number is known only from the line the program prints.
  Process game(Args({"--driver", "0"}), Env(), tmp.path() / "err.txt");
  const auto first = game.ReadLine();
  ASSERT_TRUE(first) << game.err();
  std::smatch m;
  // The whole line has to match, and group 1 holds the port's digits. The match refers to the
  // characters of first, which therefore has to outlive it.
  ASSERT_TRUE(std::regex_match(*first, m, std::regex(R"(driver listening on 127\.0\.0\.1:(\d+))")))
      << *first;
  velmora_test::DriverClient client(static_cast<std::uint16_t>(std::stoi(m[1])));
  // Does nothing, as the program runs in its own process and needs no stepping from the test.
  const auto pump = [] {
  };

  EXPECT_STREQ(client.Call(R"({"id":1,"cmd":"scene"})", pump)["result"].GetString(), "Main");
  auto step = client.Call(R"({"id":2,"cmd":"step","frames":30})", pump);
  // Exactly 30 means that no frame ran before the step command; with the driver on, this headless
  // run advances only when told to.
  EXPECT_EQ(step["result"]["frame"].GetInt64(), 30);
  auto found = client.Call(R"({"id":3,"cmd":"find","tag":"UI"})", pump);
  ASSERT_EQ(found["result"].Size(), 1u);
  EXPECT_STREQ(found["result"][0]["path"].GetString(), "Canvas");
  // An unknown path and a request cut off in the middle are both answered with ok set to false.
  // The commands that follow show that the connection survives them.
  auto bad = client.Call(R"({"id":4,"cmd":"tree","path":"Canvas/None"})", pump);
  EXPECT_FALSE(bad["ok"].GetBool());
  auto broken = client.Call(R"({"id":5,"cmd":)", pump);
  EXPECT_FALSE(broken["ok"].GetBool());
  auto logs = client.Call(R"({"id":6,"cmd":"logs"})", pump);
  EXPECT_TRUE(logs["ok"].GetBool());
  EXPECT_GT(logs["result"].Size(), 0u);
  EXPECT_TRUE(
      client.Call(R"({"id":7,"cmd":"prefs","key":"PreviousScene"})", pump)["result"].IsNull());

  auto quit = client.Call(R"({"id":8,"cmd":"quit"})", pump);
  EXPECT_TRUE(quit["ok"].GetBool());
  // The quit command is answered before the process ends, and the exit status must still be 0.
  EXPECT_EQ(game.Wait(), 0) << game.err();
}

TEST_F(ExecutableTest, RunsHeadlessForSomeFramesAndRefusesAWindowWithoutADisplay) {
  Process headless(Args({"--frames", "20"}), Env(), tmp.path() / "err1.txt");
  EXPECT_EQ(headless.Wait(), 0) << headless.err();

  // Args is not used here because it adds --headless. Env has no DISPLAY, so asking for a window
  // has to fail with status 2 and a message naming the option that helps.
  Process window({"--data-dir", (tmp.path() / "data").string()}, Env(), tmp.path() / "err2.txt");
  EXPECT_EQ(window.Wait(), 2);
  EXPECT_NE(window.err().find("--headless"), std::string::npos) << window.err();
}

// The showcase scene of the built-in content, run by the built program.
class ShowcaseExecutableTest : public ::testing::Test {
 protected:
  // Entries in more go after the folder variables; the window test passes its SDL settings this
  // way.
  std::vector<std::string> Env(std::vector<std::string> more = {}) const {
    const std::string t = tmp.path().string();
    std::vector<std::string> env = {"HOME=" + t + "/home", "XDG_CONFIG_HOME=" + t + "/config",
                                    "XDG_CACHE_HOME=" + t + "/cache"};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }
  // Neither a content root nor --headless is given: the built-in content is used, and each test
  // chooses for itself between a window and a headless run.
  std::vector<std::string> Args(std::vector<std::string> more) const {
    std::vector<std::string> a = {"--data-dir", (tmp.path() / "data").string(), "--scene",
                                  "Showcase"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
  // Not blank: a full frame of many colours.
  static void ExpectAPicture(const fs::path& file) {
    std::string error;
    auto shot = engine::gfx::Bitmap::Load(file, &error);
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
    // lines still run.
    ASSERT_TRUE(shot) << error;
    ASSERT_EQ(shot->width(), 1280);
    ASSERT_EQ(shot->height(), 720);
    std::set<std::uint32_t> colours;
    // Taking every fourth pixel both ways gives 320 x 180 = 57600 samples, enough to judge the
    // picture without visiting all of it.
    for (int y = 0; y < shot->height(); y += 4)
      for (int x = 0; x < shot->width(); x += 4) {
        const auto p = shot->at(x, y);
        // Keeps the top five bits of each channel and packs them into one number. For r=255,
        // g=128, b=8 that is 31<<10 | 16<<5 | 1 = 32257. Values in the same group of eight count
        // as one colour, so faint noise on a flat picture does not reach the limit below.
        colours.insert(p.r >> 3 << 10 | p.g >> 3 << 5 | p.b >> 3);
      }
    EXPECT_GT(colours.size(), 300u);
  }
  velmora_test::TempFolder tmp;
};

TEST_F(ShowcaseExecutableTest, HeadlessRunWritesAScreenshotThatIsNotBlank) {
  // This picture goes to the build folder, so it can still be looked at after the run. A copy left
  // by an earlier run is removed first, or it could pass the check in place of a new one.
  const fs::path file = fs::path(VELMORA_BINARY_DIR) / "showcase.png";
  fs::remove(file);
  Process game(Args({"--headless", "--frames", "5", "--screenshot", file.string()}), Env(),
               tmp.path() / "err.txt");
  ASSERT_EQ(game.Wait(), 0) << game.err();
  ExpectAPicture(file);
}

TEST_F(ShowcaseExecutableTest, WindowRunDrawsItsFramesWhereADisplayIsThere) {
  // SDL's offscreen video driver stands in for a display; asked for by name, it is accepted.
  // The graphics and D-Bus libraries it loads keep allocations past exit, which a sanitizer
  // build would report as the program's leaks.
  const fs::path file = tmp.path() / "window.png";
  Process game(Args({"--frames", "3", "--screenshot", file.string()}),
               Env({"DISPLAY=:0", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                    "ASAN_OPTIONS=detect_leaks=0"}),
               tmp.path() / "err.txt");
  ASSERT_EQ(game.Wait(), 0) << game.err();
  // The log line proves that a window was really opened, which the picture alone would not show.
  EXPECT_NE(game.err().find("Window open: 1280x720"), std::string::npos) << game.err();
  ExpectAPicture(file);
}

TEST_F(ShowcaseExecutableTest, DriverWidgetCommandsPlayThroughThePointer) {
  Process game(Args({"--headless", "--driver", "0"}), Env(), tmp.path() / "err.txt");
  const auto first = game.ReadLine();
  ASSERT_TRUE(first) << game.err();
  // The port is whatever follows the last colon of the announced line.
  const auto colon = first->rfind(':');
  ASSERT_NE(colon, std::string::npos) << *first;
  velmora_test::DriverClient client(
      static_cast<std::uint16_t>(std::stoi(first->substr(colon + 1))));
  const auto pump = [] {
  };
  auto call = [&](const std::string& request) {
    return client.Call(request, pump);
  };
  call(R"({"id":1,"cmd":"step","frames":2})");

  // A tab of the chat's toggle group: switching one on switches the other off.
  auto on = call(R"({"id":2,"cmd":"toggle","path":"Canvas/Chat/Tabs/LOCAL","on":true})");
  ASSERT_TRUE(on["ok"].GetBool()) << on["error"].GetString();
  EXPECT_TRUE(on["result"].GetBool());
  EXPECT_FALSE(call(R"({"id":3,"cmd":"get","path":"Canvas/Chat/Tabs/GENERAL",)"
                    R"("component":"Toggle","field":"isOn"})")["result"]
                   .GetBool());

  // Dragging the volume slider to the label left of it takes it to its minimum.
  auto drag = call(
      R"({"id":4,"cmd":"drag","from":"Canvas/Character/MusicVolume","to":"Canvas/Character/VolumeTitle"})");
  ASSERT_TRUE(drag["ok"].GetBool()) << drag["error"].GetString();
  EXPECT_EQ(call(R"({"id":5,"cmd":"get","path":"Canvas/Character/MusicVolume",)"
                 R"("component":"Slider","field":"value"})")["result"]
                .GetDouble(),
            0.0);

  // Typed text stays text, markup and all.
  auto typed =
      call(R"({"id":6,"cmd":"set_text","path":"Canvas/Chat/Input","text":"hi <b>all</b>"})");
  ASSERT_TRUE(typed["ok"].GetBool()) << typed["error"].GetString();
  EXPECT_STREQ(call(R"({"id":7,"cmd":"text","path":"Canvas/Chat/Input"})")["result"].GetString(),
               "hi <b>all</b>");
  // The path names the button that is clicked further down, and the answer is its caption.
  EXPECT_STREQ(
      call(R"({"id":8,"cmd":"text","path":"Canvas/Inventory/Sort"})")["result"].GetString(),
      "Sort");

  // A click where nothing takes the press is refused, saying so; a button takes it.
  auto refused = call(R"({"id":9,"cmd":"click","path":"Canvas"})");
  ASSERT_FALSE(refused["ok"].GetBool());
  EXPECT_STREQ(refused["error"].GetString(),
               "click: Canvas takes no pointer presses at its centre");
  auto clicked = call(R"({"id":10,"cmd":"click","path":"Canvas/Inventory/Sort"})");
  EXPECT_TRUE(clicked["ok"].GetBool()) << clicked["error"].GetString();

  const fs::path file = tmp.path() / "driver.png";
  // The path is put into the JSON as it is, so it must hold no quote or backslash. The file is
  // loaded right after the answer, so it has to be complete by then.
  auto shot = call(R"({"id":11,"cmd":"screenshot","file":")" + file.string() + R"("})");
  ASSERT_TRUE(shot["ok"].GetBool()) << shot["error"].GetString();
  ExpectAPicture(file);

  EXPECT_TRUE(call(R"({"id":12,"cmd":"quit"})")["ok"].GetBool());
  EXPECT_EQ(game.Wait(), 0) << game.err();
}

}  // namespace
