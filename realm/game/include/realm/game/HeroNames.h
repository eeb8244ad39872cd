#pragma once
// Heroes' names: the rules a chosen name must meet and the rename itself. A new hero has no
// name; the player chooses one, and may choose again later. Names are unique without regard to
// the letter case of A-Z (a unique index of its own on the heroes table).
// Thread: the realm's event thread only.
#include <cstddef>
#include <string>
#include <string_view>

struct sqlite3;

namespace realm::game {

enum class RenameStatus { Renamed, BadLength, BadCharacters, Taken, NoHero };

struct RenameRefusal {
  int status = 0;         // HTTP status of the refusal
  std::string_view code;  // stable error code
  std::string_view text;  // shown to the player as it is
};

class HeroNames {
 public:
  static constexpr std::size_t kMinLength = 3;  // characters (code points)
  static constexpr std::size_t kMaxLength = 16;

  explicit HeroNames(sqlite3* db) : db_(db) {}
  // Adds the name index once the heroes table exists.
  void Migrate();

  // Whether `name` meets the length and character rules (Renamed when it does).
  static RenameStatus Check(std::string_view name);
  // Gives the account's hero that name; the hero keeps its old name on any refusal.
  RenameStatus Rename(std::string_view accountId, std::string_view name);

  static RenameRefusal Refusal(RenameStatus status);

 private:
  sqlite3* db_;
};

}  // namespace realm::game
