#pragma once
// The realm's SQLite database: one file in the data directory, WAL journal, synchronous FULL,
// so an answered write survives a killed process. Thread: the event thread only.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace realm {

class Database {
 public:
  // Opens or creates the file; throws std::runtime_error naming the file on failure.
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Runs, in one transaction each, the steps of a module's schema that this database has not
// run yet. Steps are written in portable SQL; the two column kinds whose spelling differs between
// stores are written as tokens that this store spells in its own dialect:
//   {AUTO_ID}          a generated integer row id (the table's primary key)
//   {CASE_BLIND_TEXT}  text compared without regard to letter case
// so that SQLite-only syntax stays inside this storage module. The module's version is the number of steps applied, kept in the table
// schema_versions under moduleName. Never edit or reorder a shipped step; append new ones.
// Throws std::runtime_error naming the module and step when a step fails.
void Migrate(sqlite3* db, std::string_view moduleName, const std::vector<std::string>& steps);

// Runs one or more SQL statements without parameters; throws std::runtime_error on failure.
void Exec(sqlite3* db, std::string_view sql);

}  // namespace realm
