#pragma once
// A write transaction (BEGIN IMMEDIATE) rolled back unless committed. Thread: the event thread.
struct sqlite3;

namespace realm {

class Transaction {
 public:
  explicit Transaction(sqlite3* db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();

 private:
  sqlite3* db_;
  bool done_ = false;
};

}  // namespace realm
