/*
 * Keeps a bounded list of secrets, each with the spellings it may take in a line, and masks them
 * in text. Add works out the spellings once and before locking, so Redact only has to search.
 * Several threads may redact at the same time under the shared lock, while a change to the list
 * waits for it alone.
 */
#include "SecretFilter.h"

#include <algorithm>
#include <mutex>

#include "base/Encoding.h"

namespace base::log::detail {
namespace {

std::string JsonEscape(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += digits[c >> 4];
          out += digits[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

}  // namespace

SecretFilter& SecretFilter::Instance() {
  static SecretFilter filter;
  return filter;
}

void SecretFilter::Add(std::string_view secret) {
  // A text this short is no secret anyone could use (the cloud service takes no password under
  // six characters), and masking it would garble every line holding those letters.
  if (secret.size() < kMinimumLength) return;
  std::string forms[] = {std::string(secret), PercentEncode(secret, HexCase::Upper, false),
                         PercentEncode(secret, HexCase::Lower, false),
                         PercentEncode(secret, HexCase::Upper, true), JsonEscape(secret)};
  std::vector<std::string> distinct;
  for (auto& form : forms) {
    // A secret of plain letters has the same spelling in all forms and is stored once. The
    // untouched spelling stays first, which the check for known secrets below relies on.
    if (std::find(distinct.begin(), distinct.end(), form) == distinct.end()) {
      distinct.push_back(std::move(form));
    }
  }
  std::unique_lock lock(mutex_);
  for (const auto& known : secrets_) {
    if (known.front() == distinct.front()) return;
  }
  secrets_.push_back(std::move(distinct));
  if (secrets_.size() > kMaximumSecrets) secrets_.pop_front();
}

std::string SecretFilter::Redact(std::string_view text) const {
  std::shared_lock lock(mutex_);
  std::vector<bool> covered;
  for (const auto& forms : secrets_) {
    for (const auto& p : forms) {
      // Moves on by one byte, not by the length of the match, so overlapping hits count: "abcabc"
      // is found at 0 and 3 in "abcabcabc", and all nine bytes are covered.
      for (auto pos = text.find(p); pos != std::string_view::npos; pos = text.find(p, pos + 1)) {
        // Allocated at the first hit, so an empty vector later means that nothing was found.
        if (covered.empty()) covered.assign(text.size(), false);
        std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(pos), p.size(), true);
      }
    }
  }
  if (covered.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!covered[i]) {
      out += text[i];
    } else if (i == 0 || !covered[i - 1]) {
      // Written only where a covered run begins, so secrets that merely touch also share one mask.
      out += "***";
    }
  }
  return out;
}

}  // namespace base::log::detail
