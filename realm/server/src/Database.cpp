#include "realm/server/Database.h"

#include <sqlite3.h>

#include <stdexcept>

#include "realm/server/SecretFile.h"
#include "realm/server/Statement.h"

namespace realm {

Database::Database(const std::filesystem::path& file) {
  // The database holds password hashes and codes: SQLite gives its journal files the mode of
  // the database file, so a private database file keeps them private as well.
  KeepPrivate(file);
  // Journals left by an earlier run keep the mode they already have, so they are narrowed too. The
  // existence check matters because KeepPrivate would create a missing file.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path journal = file;
    journal += suffix;
    std::error_code ec;
    if (std::filesystem::exists(journal, ec)) KeepPrivate(journal);
  }
  int rc =
      sqlite3_open_v2(file.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // Copied before the close, since the text belongs to the handle. The close is needed because a
    // failed open can still yield a handle, and a throwing constructor runs no destructor.
    std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open database " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(db_, 5000);
  try {
    // FULL: a commit is on disk before the answer that follows it leaves the realm.
    Exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Database::~Database() {
  sqlite3_close(db_);
}

void Exec(sqlite3* db, std::string_view sql) {
  char* error = nullptr;
  // sqlite3_exec needs a null-terminated string, which a string_view does not promise.
  std::string text(sql);
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    throw std::runtime_error("SQL failed: " + message);
  }
}

namespace {

// A schema step in this store's dialect (see Migrate).
std::string InDialect(std::string step) {
  const std::pair<std::string_view, std::string_view> spellings[] = {
      {"{AUTO_ID}", "INTEGER PRIMARY KEY AUTOINCREMENT"},
      {"{CASE_BLIND_TEXT}", "TEXT COLLATE NOCASE"},
  };
  // The search resumes where the replacement was put; it still ends, because no spelling contains
  // a token.
  for (const auto& [token, spelling] : spellings)
    for (auto at = step.find(token); at != std::string::npos; at = step.find(token, at))
      step.replace(at, token.size(), spelling);
  return step;
}

}  // namespace

void Migrate(sqlite3* db, std::string_view moduleName, const std::vector<std::string>& steps) {
  Exec(db,
       "CREATE TABLE IF NOT EXISTS schema_versions ("
       "module TEXT PRIMARY KEY, version INTEGER NOT NULL)");
  std::int64_t version = 0;
  {
    Statement q(db, "SELECT version FROM schema_versions WHERE module = ?");
    q.Bind(1, moduleName);
    if (q.Step()) version = q.Int(0);
  }
  if (version > static_cast<std::int64_t>(steps.size())) {
    throw std::runtime_error("database schema of " + std::string(moduleName) + " is version " +
                             std::to_string(version) + ", newer than this realm knows (" +
                             std::to_string(steps.size()) + "); use a newer velmora-realm");
  }
  // The version doubles as the index of the next step: at version 2 with four steps, steps[2] and
  // steps[3] run and store 3, then 4; at version 4 nothing runs.
  for (auto i = static_cast<std::size_t>(version); i < steps.size(); ++i) {
    Exec(db, "BEGIN IMMEDIATE");
    try {
      Exec(db, InDialect(steps[i]));
      Statement set(db,
                    "INSERT INTO schema_versions(module, version) VALUES(?, ?) "
                    "ON CONFLICT(module) DO UPDATE SET version = excluded.version");
      set.Bind(1, moduleName).Bind(2, static_cast<std::int64_t>(i + 1)).Run();
      Exec(db, "COMMIT");
    } catch (const std::exception& e) {
      Exec(db, "ROLLBACK");
      throw std::runtime_error("migration " + std::to_string(i + 1) + " of " +
                               std::string(moduleName) + " failed: " + e.what());
    }
  }
}

}  // namespace realm
