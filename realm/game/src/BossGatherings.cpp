/*
 * Keeps boss lairs, the time of the last kill at each, and the accounts waiting there.
 * LoadBossLairs derives one lair per tile that has a boss, then lets the optional bosses.json
 * override it; the constructor takes such a list. Killed writes the kill time to game_boss_kills
 * and AwayFor turns it into seconds left, so that state lives in the database, while the waiting
 * lists are held in waiting_. Add, Leave and TakeAll keep an account in at most one of those
 * lists.
 */
#include "realm/game/BossGatherings.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/Statement.h"
#include "protocol/Enums.h"
#include "realm/server/Transaction.h"

namespace realm::game {

namespace {

constexpr const char* kFile = "bosses.json";

// Both the default lairs and the entries of bosses.json go through this test: the monster must
// stand on the tile and also be of type BOSS in the content.
bool IsBossOf(const Content& content, const Tile& tile, std::int64_t monster) {
  if (std::find(tile.monsters.begin(), tile.monsters.end(), monster) == tile.monsters.end())
    return false;
  const auto m = content.monsters.find(monster);
  return m != content.monsters.end() &&
         m->second.type == velmora::EnumValue(velmora::NpcType::BOSS);
}

}  // namespace

std::vector<BossLair> LoadBossLairs(const std::filesystem::path& dir, const Content& content) {
  std::vector<BossLair> lairs;
  // The first boss in a tile's monster list becomes its lair; none_of skips further bosses of that
  // tile, so a location has one default lair.
  for (const Tile& t : content.tiles)
    for (const auto id : t.monsters)
      if (IsBossOf(content, t, id) &&
          std::none_of(lairs.begin(), lairs.end(),
                       [&](const BossLair& l) { return l.location == t.id; }))
        lairs.push_back({t.id, id, kDefaultBossGroup, content.monsters.at(id).respawnPeriod});

  std::ifstream in(dir / kFile, std::ios::binary);
  if (!in) return lairs;  // every boss takes the default group
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  rapidjson::Document d;
  d.Parse(text.c_str(), text.size());
  // A missing file is accepted above, but a file that opens must have the right shape: a malformed
  // one throws instead of falling back to the defaults.
  if (d.HasParseError() || !d.IsObject() || !d.HasMember("lairs") || !d["lairs"].IsArray())
    throw ContentError(kFile, "", "lairs",
                       "expected {\"lairs\": [{\"location\", \"boss\", "
                       "\"requiredRegistrations\"}, ...]}");
  int index = 0;
  for (const auto& e : d["lairs"].GetArray()) {
    const std::string where = "lairs[" + std::to_string(index++) + "]";
    // Both bounds are inclusive. IsObject is tested first because HasMember may only be called on
    // a JSON object.
    const auto integer = [&](const char* key, std::int64_t low, std::int64_t high) {
      if (!e.IsObject() || !e.HasMember(key) || !e[key].IsInt64())
        throw ContentError(kFile, where, key, "expected an integer");
      const auto v = e[key].GetInt64();
      if (v < low || v > high)
        throw ContentError(
            kFile, where, key,
            std::to_string(v) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
      return v;
    };
    const auto location = integer("location", 1, INT64_MAX);
    const auto boss = integer("boss", 1, INT64_MAX);
    const int required = static_cast<int>(integer("requiredRegistrations", 1, 5));
    const Tile* tile = content.FindTile(location);
    if (tile == nullptr)
      throw ContentError(kFile, where, "location", "no world tile " + std::to_string(location));
    if (!IsBossOf(content, *tile, boss))
      throw ContentError(kFile, where, "boss",
                         "monster " + std::to_string(boss) + " is not a boss of " + tile->name);
    // An entry overwrites the tile's default lair instead of adding one, so if a location is
    // listed twice, the later entry counts.
    for (auto& l : lairs)
      if (l.location == location) {
        l.boss = boss;
        l.required = required;
        // The respawn time must follow the boss, since the entry may name a different one than the
        // default.
        l.respawnMinutes = content.monsters.at(boss).respawnPeriod;
      }
  }
  return lairs;
}

BossGatherings::BossGatherings(sqlite3* db, std::vector<BossLair> lairs)
    : db_(db), lairs_(std::move(lairs)) {}

// The pointer refers into lairs_ and is null for a location without a lair.
const BossLair* BossGatherings::Lair(std::int64_t location) const {
  for (const auto& l : lairs_)
    if (l.location == location) return &l;
  return nullptr;
}

// Seconds until the boss is back, 0 if no kill is recorded. Killed at 1000 with a respawn of 5
// minutes, it is away for 200 more at 1100; at 1400 the difference is -100 and becomes 0.
std::int64_t BossGatherings::AwayFor(const BossLair& lair, std::int64_t now) const {
  base::sqlite::Statement q(db_, "SELECT killed_at FROM game_boss_kills WHERE tile_id = ?");
  if (!q.Bind(1, lair.location).Step()) return 0;
  return std::max<std::int64_t>(0, q.Int(0) + 60LL * lair.respawnMinutes - now);
}

// The table holds one row per tile, so a new kill replaces the earlier time and the wait starts
// again.
void BossGatherings::Killed(const BossLair& lair, std::int64_t now) {
  Transaction tx(db_);
  base::sqlite::Statement put(db_,
                              "INSERT INTO game_boss_kills(tile_id, killed_at) VALUES(?, ?) "
                              "ON CONFLICT(tile_id) DO UPDATE SET killed_at = excluded.killed_at");
  put.Bind(1, lair.location).Bind(2, now).Run();
  tx.Commit();
}

// Returns a reference, so an unknown location needs the static empty list. A caller that goes on
// to Add, Leave or TakeAll should copy the list first, as those change or erase it.
const std::vector<std::string>& BossGatherings::Waiting(std::int64_t location) const {
  static const std::vector<std::string> none;
  const auto it = waiting_.find(location);
  return it == waiting_.end() ? none : it->second;
}

bool BossGatherings::Contains(std::string_view accountId) const {
  return std::any_of(waiting_.begin(), waiting_.end(), [&](const auto& w) {
    return std::find(w.second.begin(), w.second.end(), accountId) != w.second.end();
  });
}

// Does nothing if the account already waits anywhere, even at another location; it has to Leave
// first to move.
void BossGatherings::Add(std::int64_t location, const std::string& accountId) {
  if (!Contains(accountId)) waiting_[location].push_back(accountId);
}

// Goes through all locations without stopping at the first hit. A list may end up empty but keeps
// its map entry, which Waiting reports just like a missing one.
bool BossGatherings::Leave(std::string_view accountId) {
  bool left = false;
  for (auto& [location, list] : waiting_)
    left |= std::erase_if(list, [&](const std::string& a) { return a == accountId; }) > 0;
  return left;
}

// Hands over the list in order of arrival and erases the entry, so a second call for the same
// location returns nothing.
std::vector<std::string> BossGatherings::TakeAll(std::int64_t location) {
  std::vector<std::string> out;
  if (const auto it = waiting_.find(location); it != waiting_.end()) {
    out = std::move(it->second);
    waiting_.erase(it);
  }
  return out;
}

}  // namespace realm::game
