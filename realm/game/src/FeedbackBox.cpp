/*
 * Keeps players' feedback in one SQLite table and judges whether a message may be kept. The
 * constructor migrates the table before a statement can use it. Store does not check the message,
 * so callers must ask Refusal first and go on only when it returns an empty string.
 */
#include "realm/game/FeedbackBox.h"

#include "realm/server/Database.h"
#include "realm/server/Statement.h"

namespace realm::game {

namespace {

// Shipped steps are never edited; append new ones.
const std::vector<std::string> kSchema = {
    R"(CREATE TABLE game_feedback (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         account_id TEXT NOT NULL,
         message TEXT NOT NULL,
         received_at INTEGER NOT NULL);)",
};

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length. 0xC3 means 2, so 0xC3 0xA9 passes and a lone 0xC3
    // at the end fails; 0x80 to 0xBF cannot lead and gives 0.
    const std::size_t n = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

bool Blank(std::string_view s) {
  // Also true for an empty string, where the search finds nothing.
  return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

FeedbackBox::FeedbackBox(sqlite3* db) : db_(db) {
  Migrate(db_, "game.feedback", kSchema);
}

std::string FeedbackBox::Refusal(std::string_view message) {
  if (Blank(message)) return "The feedback is empty; write a few words first.";
  // The limit counts bytes, not characters, and is tested before the UTF-8 scan so that scan stays
  // bounded.
  if (message.size() > kMaxBytes)
    return "The feedback is longer than " + std::to_string(kMaxBytes) + " bytes; shorten it.";
  if (!ValidUtf8(message)) return "The feedback is not UTF-8 text.";
  return "";
}

std::int64_t FeedbackBox::Store(std::string_view accountId, std::string_view message,
                                std::int64_t now) {
  Statement q(db_,
              "INSERT INTO game_feedback(account_id, message, received_at) VALUES(?, ?, ?) "
              "RETURNING id");
  q.Bind(1, accountId).Bind(2, message).Bind(3, now);
  // RETURNING hands back the new id as a row. AUTOINCREMENT ids start at 1, so 0 can only mean
  // that no row came.
  const std::int64_t id = q.Step() ? q.Int(0) : 0;
  q.Run();
  return id;
}

std::vector<FeedbackEntry> FeedbackBox::All() const {
  std::vector<FeedbackEntry> all;
  Statement q(db_, "SELECT id, account_id, message, received_at FROM game_feedback ORDER BY id");
  while (q.Step()) all.push_back({q.Int(0), q.Text(1), q.Text(2), q.Int(3)});
  return all;
}

}  // namespace realm::game
