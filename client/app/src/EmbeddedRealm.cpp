/*
 * Runs the local realm as a child process and learns its addresses from one line of JSON on the
 * child's standard output. Start forks and executes the program, waits for that line through a
 * pipe, and fills the unset address settings from it. The returned object owns the process, so
 * destroying it, also on a failed start, ends and reaps the child. Settings must be loaded before
 * Start, since they choose the program and decide which addresses are kept.
 */
#include "client/app/EmbeddedRealm.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "engine/log/Log.h"
#include "engine/storage/PrivateFiles.h"
#include "engine/storage/Settings.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kStartLimit = std::chrono::seconds(20);

fs::path Executable() {
  // A configured path is returned without checking that it exists, so a wrong one shows up later
  // as a failed exec.
  if (auto set = engine::Settings::Get("realmExecutable"); set && !set->empty()) return *set;
#ifdef VELMORA_REALM_EXECUTABLE
  if (fs::path built = VELMORA_REALM_EXECUTABLE; fs::exists(built)) return built;
#endif
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // Without the link the bare name is used, and execv looks for it in the working directory, not
  // along PATH.
  return ec ? fs::path("velmora-realm") : self.parent_path() / "velmora-realm";
}

// Reads one line from fd within the time limit; "" when none came.
std::string ReadLine(int fd, Clock::time_point until) {
  std::string line;
  char c = 0;
  while (Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    // At least 1 ms, because the deadline may pass after the loop's check and a negative timeout
    // would make poll wait forever.
    const int ready = poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 1)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = read(fd, &c, 1);
    if (n <= 0) break;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return "";
}

// Polls every 20 ms and reaps the child when it has ended. A waitpid error also counts as ended,
// since there is nothing left to wait for.
bool WaitFor(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  int status = 0;
  while (Clock::now() < until) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || r < 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

bool EmbeddedRealm::Needed() {
  return !engine::Settings::Get("serverURL") && !engine::Settings::Get("serverWS");
}

std::unique_ptr<EmbeddedRealm> EmbeddedRealm::Start(const fs::path& dataDir, std::string& error) {
  const fs::path dir = dataDir / "realm";
  // The realm's folder holds its database and keys: its owner's alone.
  engine::CreatePrivateFolders(dir);
  const fs::path program = Executable();
  const std::string logFile = (dir / "realm.log").string();

  int out[2];
  // Close-on-exec keeps the original pipe ends out of the realm. The copy that dup2 puts on
  // descriptor 1 does not carry the flag and survives.
  if (pipe2(out, O_CLOEXEC) != 0) {
    error = "cannot start the local realm: no pipe";
    return nullptr;
  }
  const std::string dirText = dir.string(), programText = program.string();
  std::vector<std::string> args{programText, "--data-dir",   dirText, "--port",
                                "0",         "--cloud-port", "0"};
  std::vector<char*> argv;
  // The pointers refer into args, so args must stay unchanged until exec. All of this is built
  // before the fork because the child must not allocate.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec. The realm ends with the game even when the game
    // itself is killed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the game died before prctl took effect, no signal would come, and a changed parent
    // process reveals that case.
    if (getppid() != parent) _exit(1);
    const int in = open("/dev/null", O_RDONLY);
    const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || log < 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0 || dup2(log, 2) < 0) _exit(1);
    execv(programText.c_str(), argv.data());
    constexpr char kFailed[] = "velmora: the realm program could not be started\n";
    [[maybe_unused]] auto n = write(2, kFailed, sizeof kFailed - 1);
    // Leaves without running the exit handlers and stream buffers copied from the game.
    _exit(127);
  }
  // While the parent held this end open, a child that died early would not cause an end of file,
  // and ReadLine would wait out the full 20 seconds.
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    error = "cannot start the local realm " + programText + ": " + std::strerror(errno) +
            ". Set serverURL and serverWS to play against another realm.";
    return nullptr;
  }
  std::unique_ptr<EmbeddedRealm> realm(new EmbeddedRealm(pid));
  const std::string line = ReadLine(out[0], Clock::now() + kStartLimit);
  close(out[0]);

  rapidjson::Document doc;
  doc.Parse(line.c_str(), line.size());
  auto text = [&doc](const char* key) -> std::string {
    auto it = doc.FindMember(key);
    return it != doc.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
  };
  // The order matters: text looks up members, which requires an object, so it runs after the first
  // two checks.
  if (doc.HasParseError() || !doc.IsObject() || text("event") != "listening" ||
      text("serverURL").empty()) {
    error = "the local realm (" + programText + ") did not start; see " + logFile +
            ". Build velmora-realm, set realmExecutable, or configure serverURL and serverWS.";
    return nullptr;  // the destructor stops what was started
  }
  // A value the player set (the file store at another address, say) is kept; the realm fills
  // only what is unset.
  for (const char* key : {"serverURL", "serverWS", "cloudURL", "certificatePin"})
    if (!engine::Settings::Get(key)) engine::Settings::Set(key, text(key));
  engine::log::Info("Local realm started at {} (process {})", text("serverURL"), pid);
  return realm;
}

EmbeddedRealm::~EmbeddedRealm() {
  // A pid of zero or below would make kill address a group of processes.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (!WaitFor(pid_, std::chrono::seconds(5))) {
    engine::log::Warning("The local realm did not stop within 5 seconds; ending it.");
    kill(pid_, SIGKILL);
    WaitFor(pid_, std::chrono::seconds(2));
  }
  engine::log::Info("Local realm stopped");
}

}  // namespace velmora
