#pragma once
// The process-wide list of registered secrets and the redaction they drive.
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

  void Add(std::string_view secret);
  std::string Redact(std::string_view text) const;

 private:
  mutable std::shared_mutex mutex_;
  // Every form a secret may take in a line: as is, percent-encoded (upper- and lower-case hex,
  // with "+" for spaces as in form bodies) and JSON-escaped.
  std::vector<std::string> patterns_;
};

}  // namespace base::log::detail
