#pragma once
// The bosses of hunting locations. A boss is fought by a group: heroes register at its location
// and the battle forms when `requiredRegistrations` of them wait. After the heroes beat it, the
// boss is away for its respawn period (monsters.json, minutes); its last kill is kept in the
// database so a restart does not bring it back early. The waiting heroes are kept in memory,
// like the arena queues. Which boss waits where, and how many heroes it takes, is content
// (realm/data/bosses.json; a boss of a location that the file does not name takes 3).
// Thread: the realm's event thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "realm/game/Content.h"

struct sqlite3;

namespace realm::game {

inline constexpr int kDefaultBossGroup = 3;

struct BossLair {
  std::int64_t location = 0;
  std::int64_t boss = 0;  // monster id
  int required = kDefaultBossGroup;
  int respawnMinutes = 0;
};

// One lair per hunting location with a boss in its monster list. Throws ContentError for a
// bosses.json entry naming an unknown location, a monster that is not a boss of it, or a group
// outside 1..5.
std::vector<BossLair> LoadBossLairs(const std::filesystem::path& contentDir,
                                    const Content& content);

class BossGatherings {
 public:
  BossGatherings(sqlite3* db, std::vector<BossLair> lairs);

  const BossLair* Lair(std::int64_t location) const;
  // Seconds until the boss of the lair is back; 0 when it can be fought.
  std::int64_t AwayFor(const BossLair& lair, std::int64_t now) const;
  void Killed(const BossLair& lair, std::int64_t now);

  const std::vector<std::string>& Waiting(std::int64_t location) const;
  bool Contains(std::string_view accountId) const;
  void Add(std::int64_t location, const std::string& accountId);
  // False when the account waited at no lair.
  bool Leave(std::string_view accountId);
  // Everyone waiting at the location, who leave the list.
  std::vector<std::string> TakeAll(std::int64_t location);

 private:
  sqlite3* db_;
  std::vector<BossLair> lairs_;
  std::map<std::int64_t, std::vector<std::string>> waiting_;
};

}  // namespace realm::game
