#pragma once
// The process-wide list of registered secrets and the redaction they drive.
#include <deque>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace base::log::detail {

class SecretFilter {
 public:
  static SecretFilter& Instance();
  // Shorter texts are not registered.
  static constexpr std::size_t kMinimumLength = 6;
  // The newest secrets kept. A long-running realm registers every session and ID token it hands
  // out and every password tried; without a bound the list, and the cost of every log line that
  // scans it, would grow with each attempt. The oldest are dropped first: by then their sessions
  // are long gone.
  static constexpr std::size_t kMaximumSecrets = 2048;

  void Add(std::string_view secret);
  std::string Redact(std::string_view text) const;

 private:
  mutable std::shared_mutex mutex_;
  // Every form a secret may take in a line: as is, percent-encoded (upper- and lower-case hex,
  // with "+" for spaces as in form bodies) and JSON-escaped.
  // Per secret, oldest first, the distinct forms it may take in a line.
  std::deque<std::vector<std::string>> secrets_;
};

}  // namespace base::log::detail
