#pragma once
// A prepared SQLite statement with bound parameters. Values are always bound, never pasted
// into SQL text. One thread at a time (the connection's).
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace base::sqlite {

class Statement {
 public:
  // Throws std::runtime_error with SQLite's message when the SQL does not compile.
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1. Returns *this so binds can be chained.
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view value);
  Statement& BindDouble(int index, double value);
  Statement& BindNull(int index);

  // Steps once: true while a row is available, false when done. Throws on error
  // (a constraint violation included: callers that expect one catch it).
  bool Step();
  // Runs to completion (for statements that return no rows).
  void Run();
  // Resets the statement and clears bindings for another use.
  void Reset();

  std::int64_t Int(int column) const;
  std::string Text(int column) const;  // "" for NULL
  double Double(int column) const;
  bool IsNull(int column) const;

  // sqlite3_changes() of the connection after the last Run/Step.
  int Changes() const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// True when the exception came from a UNIQUE or PRIMARY KEY constraint.
bool IsUniqueViolation(const std::exception& e);

}  // namespace base::sqlite
