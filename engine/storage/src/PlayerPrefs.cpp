#include "engine/storage/PlayerPrefs.h"

#include <sqlite3.h>

#include <mutex>
#include <utility>

#include "engine/log/Log.h"
#include "engine/storage/PrivateFiles.h"

namespace engine {
namespace {

enum class Type : int { String = 0, Int = 1, Float = 2 };

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  Statement(Statement&& o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)) {}
  Statement& operator=(Statement&& o) noexcept {
    std::swap(stmt_, o.stmt_);
    return *this;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets the statement when the use ends, so the next use starts clean.
struct Use {
  sqlite3_stmt* s;
  explicit Use(const Statement& st) : s(st.get()) {}
  ~Use() {
    if (s != nullptr) {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  }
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
    if (GetLocked(key) == value) return;
    if (!EnsureOpen()) return;
    Use u(set_);
    BindKey(u.s, key);
    sqlite3_bind_int(u.s, 2, static_cast<int>(value.index()));
    if (const auto* s = std::get_if<std::string>(&value)) {
      sqlite3_bind_text(u.s, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else if (const auto* i = std::get_if<int>(&value)) {
      sqlite3_bind_int(u.s, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      sqlite3_bind_double(u.s, 3, *f);
    }
    if (sqlite3_step(u.s) != SQLITE_DONE) Fail("store", key);
  }

  void Delete(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen()) return;
    Use u(delete_);
    BindKey(u.s, key);
    if (sqlite3_step(u.s) != SQLITE_DONE) Fail("delete", key);
  }

  void Exec(const char* sql, std::string_view what) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen()) return;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(what, "");
  }

 private:
  std::optional<PlayerPrefs::Value> GetLocked(std::string_view key) {
    if (!EnsureOpen()) return std::nullopt;
    Use u(get_);
    BindKey(u.s, key);
    const int rc = sqlite3_step(u.s);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
      Fail("read", key);
      return std::nullopt;
    }
    switch (static_cast<Type>(sqlite3_column_int(u.s, 0))) {
      case Type::String: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(u.s, 1));
        const int n = sqlite3_column_bytes(u.s, 1);
        return PlayerPrefs::Value(text == nullptr ? std::string() : std::string(text, n));
      }
      case Type::Int:
        return PlayerPrefs::Value(static_cast<int>(sqlite3_column_int64(u.s, 1)));
      case Type::Float:
        return PlayerPrefs::Value(static_cast<float>(sqlite3_column_double(u.s, 1)));
    }
    return std::nullopt;
  }

  bool OpenLocked(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) return Error();
    sqlite3_busy_timeout(db_, 5000);
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS prefs("
        "  key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return Error();
    get_ = Statement(db_, "SELECT type, value FROM prefs WHERE key = ?1");
    set_ = Statement(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)");
    delete_ = Statement(db_, "DELETE FROM prefs WHERE key = ?1");
    if (get_.get() == nullptr || set_.get() == nullptr || delete_.get() == nullptr) return Error();
    return true;
  }

  bool Error() {
    error_ = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    return false;
  }

  void CloseLocked() {
    get_ = Statement();
    set_ = Statement();
    delete_ = Statement();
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

  static void BindKey(sqlite3_stmt* s, std::string_view key) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  }

  void Fail(std::string_view what, std::string_view key) {
    log::Error("Stored preferences: cannot {} \"{}\" in {}: {}", what, key, where_,
               sqlite3_errmsg(db_));
  }

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  Statement get_, set_, delete_;
  std::string where_;
  std::string error_;
};

Store& S() {
  static Store store;
  return store;
}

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
  S().Exec("PRAGMA wal_checkpoint(PASSIVE)", "save");
}

}  // namespace engine
