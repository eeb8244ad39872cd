/*
 * Keeps typed preferences (text, int or float by key) in a SQLite table behind one process-wide
 * store. The PlayerPrefs functions forward to that store, whose public methods take the mutex and
 * then work through prepared statements or a direct SQL call. Open uses a file in the data folder
 * and falls back to a memory database when that fails; a use with no open database creates one in
 * memory too. Statement errors are logged rather than thrown, so a failed read looks like an
 * absent key.
 */
#include "engine/storage/PlayerPrefs.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "base/Statement.h"
#include "engine/log/Log.h"
#include "engine/storage/PrivateFiles.h"

namespace engine {
namespace {

// Stored in the type column: Set writes the variant's index and GetLocked reads it back as this
// enum, so the numbers must follow the order of the alternatives in Value and stay fixed for
// existing files.
enum class Type : int { String = 0, Int = 1, Float = 2 };

using base::sqlite::Statement;

// Resets the statement when the use ends, so the next use starts clean.
struct Use {
  Statement& s;
  explicit Use(Statement& st) : s(st) {}
  ~Use() { s.Reset(); }
};

class Store {
 public:
  ~Store() { CloseLocked(); }

  bool Open(const std::filesystem::path& dataDir) {
    std::lock_guard lock(mutex_);
    CloseLocked();
    CreatePrivateFolders(dataDir);
    where_ = (dataDir / "prefs.sqlite3").string();
    // SQLite gives the journal files the mode of the database file.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::error_code ec;
      const std::filesystem::path file = where_ + suffix;
      // The database file is created here if missing, before SQLite opens it; SQLite takes an
      // empty file as a new database. The side files are only touched when an earlier run left
      // them.
      if (*suffix == '\0' || std::filesystem::exists(file, ec)) KeepPrivate(file);
    }
    if (OpenLocked(where_)) return true;
    log::Error(
        "Stored preferences in {} cannot be opened ({}). This session keeps preferences in "
        "memory only; move the file away to start with fresh preferences.",
        where_, error_);
    CloseLocked();
    where_ = ":memory:";
    OpenLocked(where_);
    return false;
  }

  void Close() {
    std::lock_guard lock(mutex_);
    CloseLocked();
  }

  std::optional<PlayerPrefs::Value> Get(std::string_view key) {
    std::lock_guard lock(mutex_);
    return GetLocked(key);
  }

  // Storing what a key already holds writes nothing: some screens store a value every frame, and
  // each real write waits for the disk.
  void Set(std::string_view key, const PlayerPrefs::Value& value) {
    std::lock_guard lock(mutex_);
    // The comparison includes the type: a stored int 1 differs from a float 1.0, so that call
    // writes and changes the type.
    if (GetLocked(key) == value) return;
    if (!EnsureOpen()) return;
    try {
      Use u(*set_);
      u.s.Bind(1, key).Bind(2, static_cast<std::int64_t>(value.index()));
      if (const auto* s = std::get_if<std::string>(&value)) {
        u.s.Bind(3, std::string_view(*s));
      } else if (const auto* i = std::get_if<int>(&value)) {
        u.s.Bind(3, static_cast<std::int64_t>(*i));
      } else if (const auto* f = std::get_if<float>(&value)) {
        // A finite float fits a double exactly, so the cast back in GetLocked restores it and Set
        // can recognise a repeated value.
        u.s.BindDouble(3, *f);
      }
      u.s.Run();
    } catch (const std::exception&) {
      Fail("store", key);
    }
  }

  void Delete(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen()) return;
    try {
      Use u(*delete_);
      u.s.Bind(1, key).Run();
    } catch (const std::exception&) {
      Fail("delete", key);
    }
  }

  void Exec(const char* sql, std::string_view what) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen()) return;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(what, "");
  }

 private:
  // Needs mutex_ held. Set calls this instead of Get because a thread must not lock a std::mutex
  // it already holds.
  std::optional<PlayerPrefs::Value> GetLocked(std::string_view key) {
    if (!EnsureOpen()) return std::nullopt;
    try {
      Use u(*get_);
      if (!u.s.Bind(1, key).Step()) return std::nullopt;
      switch (static_cast<Type>(u.s.Int(0))) {
        case Type::String:
          return PlayerPrefs::Value(u.s.Text(1));
        case Type::Int:
          return PlayerPrefs::Value(static_cast<int>(u.s.Int(1)));
        case Type::Float:
          return PlayerPrefs::Value(static_cast<float>(u.s.Double(1)));
      }
    } catch (const std::exception&) {
      Fail("read", key);
    }
    // Reached after a failed read or with a type number outside 0 to 2.
    return std::nullopt;
  }

  bool OpenLocked(const std::string& path) {
    // NOMUTEX turns off SQLite's own locking of the connection, so mutex_ must guard the use of
    // db_ and the statements.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) return Error();
    sqlite3_busy_timeout(db_, 5000);
    // A memory database ignores the WAL request without an error, so one setup serves both cases.
    // The value column has no declared type, so text, integers and reals stay as bound.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS prefs("
        "  key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return Error();
    try {
      get_ = std::make_unique<Statement>(db_, "SELECT type, value FROM prefs WHERE key = ?1");
      set_ = std::make_unique<Statement>(
          db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)");
      delete_ = std::make_unique<Statement>(db_, "DELETE FROM prefs WHERE key = ?1");
    } catch (const std::exception&) {
      return Error();
    }
    return true;
  }

  bool Error() {
    // Copied now, since SQLite may overwrite or free its message on a later call or on close.
    error_ = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    return false;
  }

  void CloseLocked() {
    // Statements go before the connection: sqlite3_close fails with SQLITE_BUSY while one is still
    // prepared.
    get_.reset();
    set_.reset();
    delete_.reset();
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
  }

  // Before Open the store lives in memory, so code and tests that never open a folder still work.
  bool EnsureOpen() {
    if (db_ != nullptr) return true;
    log::Warning(
        "Stored preferences were used before a data folder was opened; they are kept in "
        "memory only.");
    where_ = ":memory:";
    if (OpenLocked(where_)) return true;
    log::Error("Stored preferences cannot be created in memory: {}", error_);
    CloseLocked();
    return false;
  }

  void Fail(std::string_view what, std::string_view key) {
    log::Error("Stored preferences: cannot {} \"{}\" in {}: {}", what, key, where_,
               sqlite3_errmsg(db_));
  }

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statement> get_, set_, delete_;
  std::string where_;
  std::string error_;
};

Store& S() {
  static Store store;
  return store;
}

// Types are not converted: after SetInt(k, 3), GetFloat(k, 1.5f) finds an int and returns 1.5,
// although HasKey(k) is true.
template <class T>
T GetAs(std::string_view key, T defaultValue) {
  auto v = S().Get(key);
  if (!v) return defaultValue;
  if (auto* t = std::get_if<T>(&*v)) return std::move(*t);
  return defaultValue;
}

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& dataDir) {
  return S().Open(dataDir);
}
void PlayerPrefs::Close() {
  S().Close();
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return GetAs<std::string>(key, std::string(defaultValue));
}
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  return GetAs<int>(key, defaultValue);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  return GetAs<float>(key, defaultValue);
}
std::optional<PlayerPrefs::Value> PlayerPrefs::Get(std::string_view key) {
  return S().Get(key);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  S().Set(key, Value(std::string(value)));
}
void PlayerPrefs::SetInt(std::string_view key, int value) {
  S().Set(key, Value(value));
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
  S().Set(key, Value(value));
}

bool PlayerPrefs::HasKey(std::string_view key) {
  return S().Get(key).has_value();
}
void PlayerPrefs::DeleteKey(std::string_view key) {
  S().Delete(key);
}
void PlayerPrefs::DeleteAll() {
  S().Exec("DELETE FROM prefs", "delete every key");
}
void PlayerPrefs::Save() {
  // Each Set is already committed by itself; this moves what it can from the write-ahead log into
  // the database file without waiting for readers or writers.
  S().Exec("PRAGMA wal_checkpoint(PASSIVE)", "save");
}

}  // namespace engine
