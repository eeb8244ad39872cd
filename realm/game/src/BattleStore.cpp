/*
 * Keeps battles in the database as their starting fighters, their seed and the choices of each
 * round, rather than as snapshots of the battle state. Create writes the start, AddRound appends a
 * round, and Finish closes the battle and writes the heroes' results. Load and Unfinished gather
 * the rows again into a StoredBattle, from which the caller can play the battle anew. Fighters and
 * choices are stored as JSON text, and the reading helpers throw std::runtime_error when that text
 * does not have the expected shape.
 */
#include "realm/game/BattleStore.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <stdexcept>

#include "protocol/Json.h"
#include "realm/server/Database.h"
#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::game {

namespace {

constexpr const char* kModule = "battles";

// A round is keyed by battle and number, so storing the same round twice fails instead of
// replacing the first. battle_rest holds one row per account, which Finish overwrites after each
// battle.
const std::vector<std::string>& Steps() {
  // Shipped steps are never edited; append new ones.
  static const std::vector<std::string> steps = {
      R"(CREATE TABLE battle_battles (
           id TEXT PRIMARY KEY,
           seed INTEGER NOT NULL,
           battle_type INTEGER NOT NULL,
           location_id INTEGER NOT NULL,
           fighters TEXT NOT NULL,
           finished INTEGER NOT NULL DEFAULT 0,
           winner_team INTEGER NOT NULL DEFAULT 0,
           created_at INTEGER NOT NULL,
           ended_at INTEGER);
         CREATE TABLE battle_rounds (
           battle_id TEXT NOT NULL REFERENCES battle_battles(id),
           round INTEGER NOT NULL,
           choices TEXT NOT NULL,
           PRIMARY KEY(battle_id, round));
         CREATE TABLE battle_rest (
           account_id TEXT PRIMARY KEY,
           ended_at INTEGER NOT NULL);)",
      // Potions and elixirs drunk in battles, and when each hero may drink a template again.
      R"(CREATE TABLE battle_drinks (
           id {AUTO_ID},
           battle_id TEXT NOT NULL REFERENCES battle_battles(id),
           after_round INTEGER NOT NULL,
           account_id TEXT NOT NULL,
           template_id INTEGER NOT NULL);
         CREATE INDEX battle_drinks_by_battle ON battle_drinks(battle_id);
         CREATE TABLE battle_item_cooldowns (
           account_id TEXT NOT NULL,
           template_id INTEGER NOT NULL,
           ready_at INTEGER NOT NULL,
           PRIMARY KEY(account_id, template_id));)",
  };
  return steps;
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Parts are stored by enumerator name, not number. Reordering the enum leaves stored rounds
// readable, but renaming a part makes ReadParts throw on them.
void Parts(Writer& w, const char* key, const std::vector<velmora::PartOfBody>& parts) {
  w.Key(key);
  w.StartArray();
  for (const auto p : parts) w.String(std::string(velmora::EnumName(p)).c_str());
  w.EndArray();
}

// A missing list is an error, while an empty one is accepted and means that no part was chosen.
std::vector<velmora::PartOfBody> ReadParts(const rapidjson::Value& v, const char* key) {
  std::vector<velmora::PartOfBody> out;
  if (!v.HasMember(key) || !v[key].IsArray()) throw std::runtime_error("choice without parts");
  for (const auto& p : v[key].GetArray()) {
    const auto part =
        p.IsString() ? velmora::EnumFromName<velmora::PartOfBody>(p.GetString()) : std::nullopt;
    if (!part) throw std::runtime_error("choice with an unknown part");
    out.push_back(*part);
  }
  return out;
}

// The array is put together by hand because Encode already returns the record as JSON text, which
// is placed in it unquoted. ParseFighters reads the same three keys, so the two must change
// together.
std::string FightersJson(const std::vector<StartFighter>& fighters) {
  std::string out = "[";
  for (std::size_t i = 0; i < fighters.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"team\":" + std::to_string(fighters[i].team) +
           ",\"monster\":" + (fighters[i].monster ? "true" : "false") +
           ",\"record\":" + velmora::Encode(fighters[i].record, {.ignoreNulls = true}) + "}";
  }
  return out + "]";
}

std::vector<StartFighter> ParseFighters(const std::string& json) {
  rapidjson::Document d;
  d.Parse(json.c_str(), json.size());
  if (d.HasParseError() || !d.IsArray()) throw std::runtime_error("stored fighters are damaged");
  std::vector<StartFighter> out;
  for (const auto& f : d.GetArray()) {
    if (!f.IsObject() || !f.HasMember("team") || !f["team"].IsInt() || !f.HasMember("monster") ||
        !f["monster"].IsBool() || !f.HasMember("record") || !f["record"].IsObject())
      throw std::runtime_error("a stored fighter is damaged");
    StartFighter s;
    s.team = f["team"].GetInt();
    s.monster = f["monster"].GetBool();
    // The record is written out to text again because Decode takes a string, not a parsed value.
    rapidjson::StringBuffer b;
    Writer w(b);
    f["record"].Accept(w);
    const auto record = velmora::Decode<velmora::VelmoraCharacter>(b.GetString());
    if (!record) throw std::runtime_error("stored fighter without a record");
    s.record = *record;
    out.push_back(std::move(s));
  }
  return out;
}

// Reads the columns by position, so the SELECT lists in Load and Unfinished must keep the order
// id, seed, type, location, fighters. Two further queries fetch the rounds and drinks of the
// battle.
StoredBattle Row(sqlite3* db, const Statement& q) {
  StoredBattle b;
  b.id = q.Text(0);
  b.seed = static_cast<std::uint64_t>(q.Int(1));
  b.type = static_cast<velmora::BattleType>(q.Int(2));
  b.locationId = q.Int(3);
  b.fighters = ParseFighters(q.Text(4));
  // Rounds are replayed in the order they are read, and each depends on the state left by the one
  // before, so the sorting is essential.
  Statement rounds(db, "SELECT choices FROM battle_rounds WHERE battle_id = ? ORDER BY round");
  rounds.Bind(1, b.id);
  while (rounds.Step()) b.rounds.push_back(BattleStore::ParseChoices(rounds.Text(0)));
  // Sorting by id keeps several drinks after the same round in the order they were stored.
  Statement drinks(db,
                   "SELECT after_round, account_id, template_id FROM battle_drinks "
                   "WHERE battle_id = ? ORDER BY id");
  drinks.Bind(1, b.id);
  while (drinks.Step())
    b.drinks.push_back({static_cast<int>(drinks.Int(0)), drinks.Text(1), drinks.Int(2)});
  return b;
}

}  // namespace

BattleStore::BattleStore(sqlite3* db) : db_(db) {
  Migrate(db_, kModule, Steps());
}

// Writes one object keyed by fighter id. ParseChoices is its counterpart and requires block,
// target, hits and skills to be there.
std::string BattleStore::ChoicesJson(const Choices& choices) {
  rapidjson::StringBuffer b;
  Writer w(b);
  w.StartObject();
  for (const auto& [who, c] : choices) {
    w.Key(who.c_str());
    w.StartObject();
    Parts(w, "block", c.block);
    w.Key("target");
    w.String(c.target.c_str());
    Parts(w, "hits", c.hits);
    w.Key("skills");
    w.StartArray();
    for (const auto id : c.skills) w.Int64(id);
    w.EndArray();
    w.Key("forced");
    w.Bool(c.forced);
    w.EndObject();
  }
  w.EndObject();
  return b.GetString();
}

Choices BattleStore::ParseChoices(std::string_view json) {
  rapidjson::Document d;
  d.Parse(json.data(), json.size());
  if (d.HasParseError() || !d.IsObject()) throw std::runtime_error("stored choices are damaged");
  Choices out;
  for (const auto& m : d.GetObject()) {
    const auto& v = m.value;
    if (!v.IsObject() || !v.HasMember("target") || !v["target"].IsString() ||
        !v.HasMember("skills") || !v["skills"].IsArray())
      throw std::runtime_error("stored choice is damaged");
    Choice c;
    c.block = ReadParts(v, "block");
    c.hits = ReadParts(v, "hits");
    c.target = v["target"].GetString();
    for (const auto& id : v["skills"].GetArray()) {
      if (!id.IsInt64()) throw std::runtime_error("stored skill id is damaged");
      c.skills.push_back(id.GetInt64());
    }
    // A choice without the forced flag is accepted and read as not forced.
    c.forced = v.HasMember("forced") && v["forced"].IsBool() && v["forced"].GetBool();
    out.emplace(m.name.GetString(), std::move(c));
  }
  return out;
}

void BattleStore::Create(const StoredBattle& battle, std::int64_t now) {
  Transaction tx(db_);
  Statement q(
      db_,
      "INSERT INTO battle_battles(id, seed, battle_type, location_id, fighters, created_at) "
      "VALUES(?, ?, ?, ?, ?, ?)");
  // The seed is unsigned but the column is a signed integer. The cast keeps its bits, and Row
  // casts back, so even a seed above the signed range returns unchanged.
  q.Bind(1, battle.id).Bind(2, static_cast<std::int64_t>(battle.seed));
  q.Bind(3, static_cast<std::int64_t>(battle.type)).Bind(4, battle.locationId);
  q.Bind(5, FightersJson(battle.fighters)).Bind(6, now).Run();
  tx.Commit();
}

// Opens no transaction of its own, so a caller can store the drink together with other changes.
void BattleStore::InsertDrink(sqlite3* db, std::string_view battleId, const StoredDrink& drink) {
  Statement q(db,
              "INSERT INTO battle_drinks(battle_id, after_round, account_id, template_id) "
              "VALUES(?, ?, ?, ?)");
  q.Bind(1, battleId).Bind(2, drink.afterRound).Bind(3, drink.fighter).Bind(4, drink.potion).Run();
}

// Leaves the transaction to AddRound and Finish, which lets Finish store the last round in the
// same step as the result.
void BattleStore::InsertRound(std::string_view battleId, int round, const Choices& choices) {
  Statement q(db_, "INSERT INTO battle_rounds(battle_id, round, choices) VALUES(?, ?, ?)");
  q.Bind(1, battleId).Bind(2, round).Bind(3, ChoicesJson(choices)).Run();
}

void BattleStore::AddRound(std::string_view battleId, int round, const Choices& choices) {
  Transaction tx(db_);
  InsertRound(battleId, round, choices);
  tx.Commit();
}

// The last round, the end of the battle and the heroes' new values are committed together, so a
// stop halfway cannot leave a finished battle whose heroes lack their results. A round of 0 means
// that there is no round left to store.
void BattleStore::Finish(std::string_view battleId, int round, const Choices& choices,
                         int winnerTeam, const std::vector<HeroResult>& heroes, std::int64_t now) {
  Transaction tx(db_);
  if (round > 0) InsertRound(battleId, round, choices);
  Statement end(
      db_, "UPDATE battle_battles SET finished = 1, winner_team = ?, ended_at = ? WHERE id = ?");
  end.Bind(1, winnerTeam).Bind(2, now).Bind(3, battleId).Run();
  Statement hero(db_,
                 "UPDATE game_heroes SET lvl = ?, exp = ?, points = ?, hp = ?, mp = ? "
                 "WHERE account_id = ?");
  Statement rest(db_,
                 "INSERT INTO battle_rest(account_id, ended_at) VALUES(?, ?) "
                 "ON CONFLICT(account_id) DO UPDATE SET ended_at = excluded.ended_at");
  for (const auto& h : heroes) {
    hero.Bind(1, h.lvl).Bind(2, h.exp).Bind(3, h.points).Bind(4, h.hp).Bind(5, h.mp);
    hero.Bind(6, h.accountId).Run();
    // The statements are reused for each hero and must be reset before they are bound again.
    hero.Reset();
    rest.Bind(1, h.accountId).Bind(2, now).Run();
    rest.Reset();
  }
  tx.Commit();
}

// Finds finished battles as well as running ones, and returns nothing for an unknown id.
std::optional<StoredBattle> BattleStore::Load(std::string_view battleId) const {
  Statement q(
      db_, "SELECT id, seed, battle_type, location_id, fighters FROM battle_battles WHERE id = ?");
  if (!q.Bind(1, battleId).Step()) return std::nullopt;
  return Row(db_, q);
}

// Create leaves finished at its default of 0, so a battle is listed here from its creation until
// Finish marks it. The oldest come first, with the id settling equal times.
std::vector<StoredBattle> BattleStore::Unfinished() const {
  Statement q(db_,
              "SELECT id, seed, battle_type, location_id, fighters FROM battle_battles "
              "WHERE finished = 0 ORDER BY created_at, id");
  std::vector<StoredBattle> out;
  while (q.Step()) out.push_back(Row(db_, q));
  return out;
}

// An empty result means that the account has no finished battle on record, which Battles::Rested
// treats as fully rested.
std::optional<std::int64_t> BattleStore::LastBattleEnd(std::string_view accountId) const {
  Statement q(db_, "SELECT ended_at FROM battle_rest WHERE account_id = ?");
  if (!q.Bind(1, accountId).Step()) return std::nullopt;
  return q.Int(0);
}

}  // namespace realm::game
