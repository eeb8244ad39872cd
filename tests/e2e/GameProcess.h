#pragma once
// The built `velmora` executable, started headless with its automation driver on a free port,
// and a line-based driver connection to it. Every wait is bounded; the process is killed when
// the object ends and it is still running.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

extern char** environ;

namespace velmora_e2e {

// Reads one line from fd within the limit; throws when none comes.
inline std::string ReadLine(int fd, std::string& buffer, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (auto nl = buffer.find('\n'); nl != std::string::npos) {
      std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("no line within the time limit");
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) != 1) continue;
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) throw std::runtime_error("the stream ended");
    buffer.append(buf, static_cast<std::size_t>(n));
  }
}

// A JSON text literal.
inline std::string Quote(const std::string& text) {
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> w(out);
  w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
  return out.GetString();
}

// How long a wait for another process (the realm, a second game) may go on: it has run out once
// both `tries` tries were made and `wall` of wall time has passed. A loaded machine slows the
// answers, not the game's virtual frames, so no such wait is bounded by a count of frames alone.
class WaitBound {
 public:
  WaitBound(int tries, std::chrono::milliseconds wall)
      : tries_(tries), deadline_(std::chrono::steady_clock::now() + wall) {}
  explicit WaitBound(int tries) : WaitBound(tries, std::chrono::milliseconds(20) * tries) {}
  // Counts a try; false once the bound is spent.
  bool Next() { return tried_++ < tries_ || std::chrono::steady_clock::now() < deadline_; }

 private:
  int tries_, tried_ = 0;
  std::chrono::steady_clock::time_point deadline_;
};

// Keeps the game's virtual clock, as a wait runs it, at most `headroom` ahead of the wall time the
// wait has taken. A wait for a quick answer runs at the headless game's full speed; a slow realm
// costs the game's own timers (the silence before the reconnect window, cooldowns) what it would
// cost a player, and not the many frames a headless game runs meanwhile.
class ClockLead {
 public:
  explicit ClockLead(double headroomSeconds = 10)
      : headroom_(headroomSeconds), start_(std::chrono::steady_clock::now()) {}
  // Counts `seconds` of the game's clock about to run; waits first while they would lead too far.
  void Run(double seconds) {
    ran_ += seconds;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start_;
    const double ahead = ran_ - headroom_ - took.count();
    if (ahead > 0) poll(nullptr, 0, static_cast<int>(ahead * 1000) + 1);
  }

 private:
  double headroom_, ran_ = 0;
  std::chrono::steady_clock::time_point start_;
};

class GameProcess {
 public:
  GameProcess(const std::filesystem::path& dataDir, std::vector<std::string> settings) {
    std::vector<std::string> args = {VELMORA_BINARY_DIR "/client/app/velmora",
                                     "--headless",
                                     "--driver",
                                     "0",
                                     "--data-dir",
                                     dataDir.string()};
    // The first-visit tips cover the screens; a test that plays them says "tutorial=on".
    bool tutorialSet = false;
    for (const auto& s : settings) tutorialSet = tutorialSet || s.rfind("tutorial=", 0) == 0;
    if (!tutorialSet) settings.push_back("tutorial=off");
    for (auto& s : settings) {
      args.push_back("--set");
      args.push_back(s);
    }
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start velmora");
    const std::string line = ReadLine(out_, outText_, 30);  // "driver listening on 127.0.0.1:P"
    const auto colon = line.rfind(':');
    if (line.find("driver listening") == std::string::npos || colon == std::string::npos)
      throw std::runtime_error("unexpected first line: " + line);
    Connect(static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1))));
  }
  ~GameProcess() {
    if (fd_ >= 0) close(fd_);
    close(out_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Sends a command ({"cmd":..., fields}) and gives the whole answer.
  rapidjson::Document Call(const std::string& request) {
    std::string line = request;
    line.insert(1, "\"id\":" + std::to_string(++id_) + ",");
    line += "\n";
    if (send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
      throw std::runtime_error("send failed");
    rapidjson::Document d;
    const std::string answer = ReadLine(fd_, inText_, 120);
    d.Parse(answer.c_str());
    if (d.HasParseError() || !d.IsObject()) throw std::runtime_error("bad answer: " + answer);
    return d;
  }
  // The answer's error text, or "" when it succeeded.
  std::string Do(const std::string& request) {
    rapidjson::Document d = Call(request);
    if (d["ok"].GetBool()) return "";
    return d["error"].GetString();
  }

  // Whether an object is at this path (shown or not), and whether it is shown now.
  bool Exists(const std::string& path) {
    rapidjson::Document d = Call(R"({"cmd":"find","path":")" + path + R"("})");
    return d["ok"].GetBool() && d["result"].IsArray() && !d["result"].Empty();
  }
  bool ShownNow(const std::string& path) {
    rapidjson::Document d = Call(R"({"cmd":"find","path":")" + path + R"("})");
    return d["ok"].GetBool() && d["result"].IsArray() && !d["result"].Empty() &&
           d["result"][0]["activeInHierarchy"].GetBool();
  }

  // The name of the screen shown.
  std::string Scene() {
    rapidjson::Document d = Call(R"({"cmd":"scene"})");
    return d["result"].IsString() ? d["result"].GetString() : "";
  }
  // Steps the game `frames` frames at a time until done() holds. The realm's answers take real
  // time while the game's clock is virtual, so a long wait gives up only after both `rounds` steps
  // and rounds × 20 ms of wall time (a loaded machine slows the answers, not the frames), and the
  // clock keeps no further ahead of the wall time than its ClockLead allows.
  template <class F>
  bool StepUntil(F done, int rounds = 3000, int frames = 2) {
    const std::string step = R"({"cmd":"step","frames":)" + std::to_string(frames) + "}";
    ClockLead lead;
    for (WaitBound bound(rounds);;) {
      if (done()) return true;
      if (!bound.Next()) return false;
      lead.Run(frames * kFrameSeconds);
      Do(step);
    }
  }
  // Like StepUntil, a frame at a time and no faster than the game runs by itself (60 frames a
  // second of wall time), for at most `seconds` of wall time: for a wait on the realm while a timer
  // of the game's clock runs on, so that a slow answer costs the timer what it would cost a player
  // and not the many frames a headless game runs meanwhile.
  template <class F>
  bool StepPaced(F done, int seconds = 30) {
    using std::chrono::steady_clock;
    const auto frame = std::chrono::microseconds(16667);
    const auto deadline = steady_clock::now() + std::chrono::seconds(seconds);
    for (auto next = steady_clock::now();; next += frame) {
      if (done()) return true;
      if (steady_clock::now() >= deadline) return false;
      const auto wait =
          std::chrono::duration_cast<std::chrono::milliseconds>(next - steady_clock::now());
      if (wait.count() > 0) poll(nullptr, 0, static_cast<int>(wait.count()));
      Do(R"({"cmd":"step","frames":1})");
    }
  }
  bool ReachesScene(const std::string& scene, int rounds = 3000) {
    return StepUntil([&] { return Scene() == scene; }, rounds);
  }
  // Runs frames until the driver sees the condition: `key` is "scene", "path" (an object shown)
  // or "text" (a text shown), with its value. "" then, or why not. The driver's own wait runs the
  // game's virtual clock only, so it is asked for a second at a time, and the whole wait gives up
  // only after `wallSeconds` of wall time and `gameSeconds` of the game's clock (at most as many
  // as the wall seconds: the clock keeps no further ahead than its ClockLead allows).
  std::string WaitFor(const std::string& key, const std::string& value, double gameSeconds = 3000,
                      int wallSeconds = 60) {
    const double stretch = std::min(1.0, gameSeconds);
    const std::string request = R"({"cmd":"wait",)" + Quote(key) + ":" + Quote(value) +
                                R"(,"timeout":)" + std::to_string(stretch) + "}";
    if (stretch <= 0) return Do(request);  // whether it holds now
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds);
    ClockLead lead;
    for (double waited = 0;; waited += stretch) {
      lead.Run(stretch);
      const std::string error = Do(request);
      if (error.empty()) return "";
      if (error.find("did not appear") == std::string::npos) return error;
      if (waited + stretch >= std::min(gameSeconds, 1.0 * wallSeconds) &&
          std::chrono::steady_clock::now() >= deadline)
        return key + " " + Quote(value) + " did not come within " + std::to_string(wallSeconds) +
               " s of wall time and " + std::to_string(gameSeconds) + " s of the game's clock";
    }
  }

  // Asks the game to quit and waits for its exit status.
  int Quit() {
    Do(R"({"cmd":"quit"})");
    return WaitExit();
  }
  // Waits (a bounded time) for the game to end by itself; its exit status, or -1.
  int WaitExit() {
    int status = 0;
    for (int i = 0; i < 3000; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      poll(nullptr, 0, 10);
    }
    return -1;
  }

 private:
  static constexpr double kFrameSeconds = 1.0 / 60;  // a headless frame on the virtual clock

  void Connect(std::uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      throw std::runtime_error("cannot connect to the driver");
  }

  pid_t pid_ = -1;
  int out_ = -1, fd_ = -1, id_ = 0;
  std::string outText_, inText_;
};

// The driver's commands for a button press and for typing into a field.
inline std::string Click(const std::string& path) {
  return R"({"cmd":"click","path":)" + Quote(path) + "}";
}
inline std::string SetText(const std::string& path, const std::string& text) {
  return R"({"cmd":"set_text","path":)" + Quote(path) + R"(,"text":)" + Quote(text) + "}";
}

// Registers a new player on a fresh game's sign-in screen and signs in with the same address, as
// a player would; "" or the first driver error. The world comes after the realm has answered.
inline std::string RegisterAndSignIn(GameProcess& game, const std::string& email,
                                     const std::string& password) {
  for (const std::string& step :
       {std::string(R"({"cmd":"step","frames":2})"), Click("PopupCanvas/PrivacyPolicy/Accept"),
        Click("Canvas/Login/Register"), SetText("Canvas/RegistrationWindow/Email", email),
        SetText("Canvas/RegistrationWindow/Password", password),
        Click("Canvas/RegistrationWindow/Create")}) {
    if (std::string error = game.Do(step); !error.empty()) return step + ": " + error;
  }
  if (std::string error = game.WaitFor("text", "Registration success"); !error.empty())
    return error;
  for (const std::string& step :
       {SetText("Canvas/Login/Email", email), SetText("Canvas/Login/Password", password),
        Click("Canvas/Login/SignIn")}) {
    if (std::string error = game.Do(step); !error.empty()) return step + ": " + error;
  }
  return "";
}

}  // namespace velmora_e2e
