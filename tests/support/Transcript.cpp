/*
 * Turns raw wire bytes into one printable line and appends it to a per-process file, or does
 * nothing when the environment variable is unset or empty.
 */
#include "Transcript.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include <unistd.h>

namespace velmora_test {

namespace {

std::string Escaped(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // Unsigned, so bytes from 0x80 up are not taken for control bytes and pass unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      // Doubled, so a literal backslash followed by n differs from an escaped line feed.
      out += "\\\\";
    } else if (u < 0x20 || u == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void AppendToTranscript(std::string_view kind, std::string_view bytes) {
  // Read once, on the first call; later changes to the variable have no effect.
  static const char* const file = std::getenv("VELMORA_PEER_TRANSCRIPT");
  if (file == nullptr || *file == '\0') return;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // One file per process, so that tests run side by side do not interleave their lines.
  static const std::string path = std::string(file) + "." + std::to_string(::getpid());
  std::ofstream(path, std::ios::app) << kind << ' ' << Escaped(bytes) << '\n';
}

}  // namespace velmora_test
