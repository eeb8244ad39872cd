/*
 * Decides whether a text may be a hero's name and stores it so that no two heroes share one.
 * Rename runs the text rules of Check first, then looks for an owner and updates the hero inside
 * one transaction. The unique index added by Migrate backs that lookup, so Migrate has to run
 * before names are written. Refusal turns an unsuccessful status into the HTTP status, code and
 * text for the client.
 */
#include "realm/game/HeroNames.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "realm/server/Database.h"
#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::game {

namespace {

// Shipped steps are never edited; append new ones.
const std::vector<std::string> kSchema = {
    "CREATE UNIQUE INDEX game_heroes_name ON game_heroes(name COLLATE NOCASE);",
};

// The code points of a UTF-8 text, or nothing when it is not well-formed UTF-8.
std::optional<std::vector<char32_t>> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the sequence length: 0xD0 >> 5 is 6, so two bytes. A
    // continuation byte in first place, such as 0x80, matches no case and gives 0.
    const std::size_t n = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 0;
    if (n == 0 || i + n > s.size()) return std::nullopt;
    // The mask keeps the payload bits of the first byte, 0x1F for two bytes. D0 96 gives 0x10,
    // then (0x10 << 6) | 0x16 = 0x416.
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms and surrogates are not text.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // kLeast is indexed by the length: C1 81 decodes to 0x41, below the 0x80 that two bytes must
    // reach, so it is refused.
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Latin letters with their accented forms, and Cyrillic.
bool Letter(char32_t c) {
  // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented letters.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7) || (c >= 0x400 && c <= 0x4FF);
}
bool Digit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool Separator(char32_t c) {
  return c == ' ' || c == '-' || c == '_';
}

}  // namespace

void HeroNames::Migrate() {
  // Heroes without a name hold NULL, which SQLite's unique index lets repeat.
  realm::Migrate(db_, "game.names", kSchema);
}

// Works on the text alone, without the database. Length is counted in code points, so a Cyrillic
// letter counts once though it takes two bytes.
RenameStatus HeroNames::Check(std::string_view name) {
  const auto points = CodePoints(name);
  if (!points) return RenameStatus::BadCharacters;
  // Tested before front() and back(), which need a non-empty vector.
  if (points->size() < kMinLength || points->size() > kMaxLength) return RenameStatus::BadLength;
  if (!Letter(points->front()) || Separator(points->back())) return RenameStatus::BadCharacters;
  for (std::size_t i = 0; i < points->size(); ++i) {
    const char32_t c = (*points)[i];
    if (Separator(c)) {
      // The index i - 1 is valid because the first code point is already known to be a letter.
      // "Ann-9" passes, "Ann--9" does not.
      if (Separator((*points)[i - 1])) return RenameStatus::BadCharacters;
    } else if (!Letter(c) && !Digit(c)) {
      return RenameStatus::BadCharacters;
    }
  }
  return RenameStatus::Renamed;
}

RenameStatus HeroNames::Rename(std::string_view accountId, std::string_view name) {
  if (const RenameStatus rules = Check(name); rules != RenameStatus::Renamed) return rules;
  Transaction tx(db_);
  {
    Statement owner(db_, "SELECT account_id FROM game_heroes WHERE name = ? COLLATE NOCASE");
    // At most one row can match because of the unique index. A hero may thus change just the case
    // of its own name, "ann" to "Ann".
    if (owner.Bind(1, name).Step()) {
      // Choosing the name one already has changes nothing and is no refusal.
      if (owner.Text(0) != accountId) return RenameStatus::Taken;
    }
  }
  Statement rename(db_, "UPDATE game_heroes SET name = ? WHERE account_id = ?");
  try {
    rename.Bind(1, name).Bind(2, accountId).Run();
  } catch (const std::exception& e) {
    // The index has the last word: a write that collides with it is reported like a name found by
    // the lookup, and other errors go on to the caller.
    if (IsUniqueViolation(e)) return RenameStatus::Taken;
    throw;
  }
  if (rename.Changes() == 0) return RenameStatus::NoHero;
  tx.Commit();
  return RenameStatus::Renamed;
}

// Renamed is no refusal; it falls out of the switch to a 200 with empty texts.
RenameRefusal HeroNames::Refusal(RenameStatus status) {
  switch (status) {
    case RenameStatus::BadLength:
      return {400, "name_length", "A name has 3 to 16 characters."};
    case RenameStatus::BadCharacters:
      return {400, "name_characters",
              "A name may hold only letters, digits, and single spaces, '-' or '_' between them, "
              "and must begin with a letter."};
    case RenameStatus::Taken:
      return {409, "name_taken", "This name is already taken. Choose another."};
    case RenameStatus::NoHero:
      return {404, "no_hero", "You have no hero yet; sign in again."};
    case RenameStatus::Renamed:
      break;
  }
  return {200, "", ""};
}

}  // namespace realm::game
