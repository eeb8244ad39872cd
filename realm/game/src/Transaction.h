#pragma once
// One write transaction on the realm's connection: committed by Commit, rolled back when left
// without it (an exception on the way).
#include "realm/server/Database.h"

namespace realm::game {

class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { Exec(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) {
      try {
        Exec(db_, "ROLLBACK");
      } catch (...) {  // the connection reports the original failure to the caller
      }
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    Exec(db_, "COMMIT");
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

}  // namespace realm::game
