#pragma once
// Players' feedback (the settings screen's message to the makers), kept for the maintainers to
// read with the admin command. Keeps its own table. Thread: the realm's event thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace realm::game {

struct FeedbackEntry {
  std::int64_t id = 0;
  std::string accountId;
  std::string message;
  std::int64_t receivedAt = 0;
};

class FeedbackBox {
 public:
  // Longest message kept, in bytes; a longer one is refused rather than cut.
  static constexpr std::size_t kMaxBytes = 4000;

  explicit FeedbackBox(sqlite3* db);

  // Why `message` cannot be kept ("" when it can): empty, too long, not UTF-8 text.
  static std::string Refusal(std::string_view message);
  std::int64_t Store(std::string_view accountId, std::string_view message, std::int64_t now);
  // Everything received, oldest first.
  std::vector<FeedbackEntry> All() const;

 private:
  sqlite3* db_;
};

}  // namespace realm::game
