/*
 * Wraps one compiled SQLite statement from preparation to finalizing. Values are bound first, Step
 * then moves through the rows, and the column readers apply to the row it last returned. Reset
 * makes the statement ready for new values. Failures to compile or step become exceptions that
 * carry SQLite's extended code, which IsUniqueViolation reads back.
 */
#include "base/Statement.h"

#include <sqlite3.h>

#include <stdexcept>

namespace base::sqlite {

namespace {
struct SqlError : std::runtime_error {
  SqlError(std::string message, int code) : std::runtime_error(std::move(message)), code(code) {}
  int code;
};
}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    // The destructor does not run when a constructor throws, but SQLite leaves no statement to
    // finalize after a failed prepare.
    throw SqlError("SQL does not compile: " + std::string(sqlite3_errmsg(db)),
                   sqlite3_extended_errcode(db));
  }
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's text may go away before
  // the step.
  sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::BindDouble(int index, double value) {
  sqlite3_bind_double(stmt_, index, value);
  return *this;
}

Statement& Statement::BindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The extended code is needed to tell a unique violation from other constraint failures.
  throw SqlError("SQL failed: " + std::string(sqlite3_errmsg(db_)), sqlite3_extended_errcode(db_));
}

void Statement::Run() {
  while (Step()) {
  }
}

void Statement::Reset() {
  // Resetting alone would keep the old bindings, so they are cleared separately.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::string Statement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (text == nullptr) return {};
  // The size is asked after the text, since fetching it may convert the value; using it keeps text
  // with zero bytes inside whole.
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

double Statement::Double(int column) const {
  return sqlite3_column_double(stmt_, column);
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int Statement::Changes() const {
  return sqlite3_changes(db_);
}

bool IsUniqueViolation(const std::exception& e) {
  const auto* sql = dynamic_cast<const SqlError*>(&e);
  return sql != nullptr &&
         (sql->code == SQLITE_CONSTRAINT_UNIQUE || sql->code == SQLITE_CONSTRAINT_PRIMARYKEY);
}

}  // namespace base::sqlite
