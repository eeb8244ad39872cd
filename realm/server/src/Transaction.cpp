/*
 * Ties a SQLite transaction to a scope: Commit keeps the changes, and leaving the scope without it
 * rolls them back.
 */
#include "realm/server/Transaction.h"

#include <sqlite3.h>

#include "realm/server/Database.h"

namespace realm {

Transaction::Transaction(sqlite3* db) : db_(db) {
  // IMMEDIATE takes the write lock now rather than at the first write.
  Exec(db_, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
  Exec(db_, "COMMIT");
  done_ = true;
}

}  // namespace realm
