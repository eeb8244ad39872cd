// The built game against a spawned realm, through the automation driver: the loading screen
// brings the three bundles in and opens the world; a second start finds them up to date.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "DriverClient.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace {

namespace fs = std::filesystem;

// velmora --headless --driver 0 ..., killed at the end if still running.
class GameProcess {
 public:
  explicit GameProcess(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      const std::string exe = (fs::path(VELMORA_BINARY_DIR) / "client/app/velmora").string();
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    fd_ = fds[0];
  }
  ~GameProcess() {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The port of "driver listening on 127.0.0.1:PORT", or 0 when the line does not come.
  std::uint16_t DriverPort() {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    const auto colon = out.rfind(':');
    return colon == std::string::npos
               ? 0
               : static_cast<std::uint16_t>(std::stoi(out.substr(colon + 1)));
  }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
};

const auto kNoPump = [] {
};

std::string Call(velmora_test::DriverClient& driver, const std::string& request) {
  const auto answer = driver.Call(request, kNoPump);
  EXPECT_TRUE(answer["ok"].GetBool())
      << request << " -> " << (answer.HasMember("error") ? answer["error"].GetString() : "");
  if (answer.HasMember("result") && answer["result"].IsString())
    return answer["result"].GetString();
  return "";
}

// Log lines of the game that contain `needle`.
int CountLogLines(velmora_test::DriverClient& driver, const std::string& needle) {
  const auto answer = driver.Call(R"({"id":9,"cmd":"logs"})", kNoPump);
  int count = 0;
  for (const auto& line : answer["result"].GetArray()) {
    if (std::string(line["text"].GetString()).find(needle) != std::string::npos) ++count;
  }
  return count;
}

// Steps the game a frame at a time until the scene is open; the game's network I/O needs real
// time between frames, which the driver's own wait (on the game's virtual clock) does not give.
bool ReachesScene(velmora_test::DriverClient& driver, const std::string& scene) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    if (Call(driver, R"({"id":7,"cmd":"scene"})") == scene) return true;
    Call(driver, R"({"id":8,"cmd":"step","frames":1})");
  }
  return false;
}

class LoadSceneEndToEnd : public ::testing::Test {
 protected:
  std::unique_ptr<GameProcess> StartGame() {
    // Every address names the realm of this test, so no realm of the game's own is started.
    std::vector<std::string> args{"--headless",
                                  "--driver",
                                  "0",
                                  "--scene",
                                  "LoadScene",
                                  "--data-dir",
                                  (dir.path() / "game").string()};
    for (const char* key : {"serverURL", "serverWS", "cloudURL"}) {
      args.push_back("--set");
      args.push_back(std::string(key) + "=" + realm.Field(key));
    }
    return std::make_unique<GameProcess>(args);
  }

  realm::testkit::TempDir dir;
  realm::testkit::RealmProcess realm{dir.path() / "realm"};
};

TEST_F(LoadSceneEndToEnd, FirstStartDownloadsTheBundlesAndTheSecondOnlyChecksManifests) {
  {
    auto game = StartGame();
    const auto port = game->DriverPort();
    ASSERT_NE(port, 0);
    velmora_test::DriverClient driver(port);
    // One frame at a time while a download runs, for a picture of the screen at work.
    const fs::path shots = fs::path(VELMORA_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    const std::string shot = R"({"id":3,"cmd":"screenshot","file":")" +
                             (shots / "loadscene-downloading.png").string() + "\"}";
    for (int i = 0; i < 300; ++i) {
      Call(driver, R"({"id":1,"cmd":"step","frames":1})");
      // A fast download may be over before a frame shows it at work.
      if (Call(driver, R"({"id":7,"cmd":"scene"})") != "LoadScene") break;
      if (Call(driver, R"({"id":2,"cmd":"text","path":"Canvas/DownloadInfoText"})") !=
          "Downloading....")
        continue;
      const auto bar = driver.Call(
          R"({"id":6,"cmd":"get","path":"Canvas/ProgressBar","component":"Slider","field":"value"})",
          kNoPump);
      if (bar["ok"].GetBool() && bar["result"].IsNumber() && bar["result"].GetDouble() > 0) {
        Call(driver,
             R"({"id":1,"cmd":"step","frames":1})");  // the bar's fill follows a frame later
        Call(driver, shot);
        break;
      }
    }
    ASSERT_TRUE(ReachesScene(driver, "World"));
    EXPECT_EQ(CountLogLines(driver, "Save Bandle"), 3);
    EXPECT_EQ(CountLogLines(driver, "Remoute HASH"), 3);
    Call(driver, R"({"id":5,"cmd":"quit"})");
    EXPECT_EQ(game->Wait(), 0);
  }
  for (const char* name : {"items", "sound", "skills"}) {
    EXPECT_TRUE(fs::exists(dir.path() / "game" / (std::string(name) + ".bundle"))) << name;
  }
  {
    auto game = StartGame();
    const auto port = game->DriverPort();
    ASSERT_NE(port, 0);
    velmora_test::DriverClient driver(port);
    ASSERT_TRUE(ReachesScene(driver, "World"));
    EXPECT_EQ(CountLogLines(driver, "Save Bandle"), 0) << "no bundle is downloaded again";
    EXPECT_EQ(CountLogLines(driver, "   False"), 3) << "three manifests, each up to date";
    Call(driver, R"({"id":2,"cmd":"quit"})");
    EXPECT_EQ(game->Wait(), 0);
  }
}

}  // namespace
