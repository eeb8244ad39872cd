/*
 * Starts the built velmora-realm program as a child process and talks to it from outside.
 * RealmProcess launches it, waits up to 30 seconds for its listening line on standard output and
 * takes the two ports from that line, so the HTTP helpers work once the constructor has returned.
 * RunRealmCommand is for runs that end by themselves: it collects the output and the exit code.
 * Both rest on Spawn, which hands the read end of the child's standard output to the caller.
 */
#include "realm/testkit/RealmProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "protocol/Json.h"
#include "realm/server/Clock.h"
#include "realm/server/IdTokens.h"
#include "realm/testkit/HttpClient.h"

namespace realm::testkit {

namespace {

pid_t Spawn(const std::vector<std::string>& args, int& stdoutFd) {
  int fds[2];
  // Both pipe ends vanish in the child at exec, but the copy dup2 puts on standard output does not
  // inherit the close-on-exec flag and stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    std::string exe = RealmExecutable().string();
    argv.push_back(exe.data());
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached when execv fails. _exit leaves without running the parent's exit handlers or
    // flushing its copied buffers in the child.
    _exit(127);
  }
  // While the parent held a write end, reading would not reach end of file after the child exits.
  close(fds[1]);
  stdoutFd = fds[0];
  return pid;
}

// Reads until a line feed, EOF or the limit.
std::string ReadLine(int fd, int seconds) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (line.find('\n') == std::string::npos) {
    // The time left is worked out anew for each round, so output that trickles in cannot stretch
    // the limit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char c[256];
    // Takes up to 256 bytes at once, so the result may hold text after the line feed, and no line
    // feed at all after a timeout or EOF.
    ssize_t n = read(fd, c, sizeof c);
    if (n <= 0) break;
    line.append(c, static_cast<std::size_t>(n));
  }
  return line;
}

std::uint16_t PortOf(const std::string& url) {
  auto colon = url.rfind(':');
  return colon == std::string::npos ? 0
                                    : static_cast<std::uint16_t>(std::stoi(url.substr(colon + 1)));
}

}  // namespace

std::filesystem::path RealmExecutable() {
  return std::filesystem::path(VELMORA_BINARY_DIR) / "realm" / "velmora-realm";
}

RealmProcess::RealmProcess(const std::filesystem::path& dataDir,
                           const std::vector<std::string>& extra)
    : dataDir_(dataDir) {
  // Port 0, added below, lets the system pick a free port, so tests that run side by side do not
  // collide.
  std::vector<std::string> args{"--data-dir", dataDir.string(), "--log-level", "warn"};
  // A port given in extra replaces the free one.
  for (const char* port : {"--port", "--cloud-port"})
    if (std::find(extra.begin(), extra.end(), port) == extra.end())
      args.insert(args.end(), {port, "0"});
  args.insert(args.end(), extra.begin(), extra.end());
  int fd = -1;
  pid_ = Spawn(args, fd);
  line_ = ReadLine(fd, 30);
  close(fd);
  while (!line_.empty() && (line_.back() == '\n' || line_.back() == '\r')) line_.pop_back();
  if (line_.find("\"listening\"") == std::string::npos) {
    // The destructor does not run when a constructor throws, so the child has to be ended and
    // reaped here.
    Stop(SIGKILL);
    throw std::runtime_error("velmora-realm did not print its listening line: " + line_);
  }
  gamePort_ = PortOf(Field("serverURL"));
  cloudPort_ = PortOf(Field("cloudURL"));
}

RealmProcess::~RealmProcess() {
  if (pid_ > 0) Stop(SIGKILL);
}

// A plain text search, not a JSON parser: it finds "key":" without spaces around the colon and
// returns what follows up to the next quote, with escapes left as they are. A missing key gives an
// empty string.
std::string RealmProcess::Field(const std::string& key) const {
  std::string marker = "\"" + key + "\":\"";
  auto start = line_.find(marker);
  if (start == std::string::npos) return {};
  start += marker.size();
  return line_.substr(start, line_.find('"', start) - start);
}

// Returns the raw waitpid status, to be read with WIFEXITED and the like, or -1 when the process
// was already stopped. It waits without a limit, so the signal must be one that ends the program.
int RealmProcess::Stop(int signal) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  int status = 0;
  waitpid(pid_, &status, 0);
  // Keeps a second Stop, or the destructor, from signalling a number the system may have given to
  // another process.
  pid_ = -1;
  return status;
}

std::pair<int, std::string> RunRealmCommand(const std::vector<std::string>& args) {
  int fd = -1;
  pid_t pid = Spawn(args, fd);
  std::string out;
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The 30 seconds limit each silence, not the whole run.
    if (poll(&p, 1, 30000) <= 0) break;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code and gives -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string RealmProcess::SessionToken(const std::string& accountId, const std::string& email,
                                       const std::string& language) const {
  Clock clock;
  // Opened on the data folder the running program was given, so that a token issued here is one
  // the program can check.
  const IdTokens cloud(dataDir_, clock);
  const HttpAnswer exchange =
      Http(gamePort_, "GET",
           "/Authorization/fbverification?token=" + cloud.Issue(accountId, email, "password") +
               (language.empty() ? "" : "&language=" + language));
  const auto msg = velmora::DecodeAuthorization(exchange.body);
  return msg && msg->status == velmora::Code::SUCCESS && msg->message ? *msg->message
                                                                       : std::string();
}

std::string RealmProcess::Auth(const std::string& accountId, const std::string& email) const {
  return "?token=" + SessionToken(accountId, email) + "&accountId=" + accountId;
}

}  // namespace realm::testkit
