/*
 * Looks for a window display and starts a program that runs on by itself, through two forks and an
 * exec.
 */
#include "Spawn.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace services {

bool HasDisplay() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return true;
  }
  return false;
}

bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // The pointers borrow the text of argv, which stays alive until execvp has used them.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Fork twice so the helper is not our child and leaves no zombie behind.
  const pid_t first = fork();
  if (first < 0) return false;
  if (first == 0) {
    if (fork() == 0) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
      }
      execvp(args[0], args.data());
    }
    // Reached by the first child, and by the second if execvp fails. _exit skips the exit handlers
    // and buffered output copied from the parent, which would otherwise run twice.
    _exit(0);
  }
  int status = 0;
  waitpid(first, &status, 0);
  return true;
}

}  // namespace services
