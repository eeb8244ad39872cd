// The SQLite statement wrapper: bound values of every type, rows, errors that say what failed.
#include "base/Statement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace {

using base::sqlite::Statement;

// Each test gets its own database in memory, so no rows carry over from one to the next.
class StatementTest : public ::testing::Test {
 protected:
  StatementTest() {
    sqlite3_open(":memory:", &db);
    // Column n has no type and so takes any value. The temporary statement is gone at the end of
    // the line.
    Statement(db, "CREATE TABLE t(k TEXT PRIMARY KEY, i INTEGER, d REAL, n)").Run();
  }
  // SQLite refuses to close while statements are open; those local to a test body are destroyed
  // before this runs.
  ~StatementTest() override { sqlite3_close(db); }
  sqlite3* db = nullptr;
};

TEST_F(StatementTest, BoundValuesComeBackAsTheyWereStored) {
  Statement insert(db, "INSERT INTO t VALUES(?1, ?2, ?3, ?4)");
  // The quote would end the literal if the text were pasted into the SQL; bound, it is only data.
  insert.Bind(1, std::string_view("a'; DROP TABLE t; --"))
      .Bind(2, std::int64_t{9000000001})
      .BindDouble(3, 0.25)
      .BindNull(4)
      .Run();
  EXPECT_EQ(insert.Changes(), 1);
  // A statement that has run must be reset before it can be bound again.
  insert.Reset();
  insert.Bind(1, std::string_view("b")).Bind(2, std::int64_t{-1}).Run();

  Statement select(db, "SELECT k, i, d, n FROM t ORDER BY i DESC");
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(select.Text(0), "a'; DROP TABLE t; --");
  // Larger than 32 bits can hold, so a narrower read or bind would show up here.
  EXPECT_EQ(select.Int(1), 9000000001);
  EXPECT_DOUBLE_EQ(select.Double(2), 0.25);
  EXPECT_TRUE(select.IsNull(3));
  EXPECT_EQ(select.Text(3), "");
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(select.Text(0), "b");
  // The first run bound 0.25 to this parameter, so NULL also proves that Reset drops old bindings,
  // which sqlite3_reset alone does not.
  EXPECT_TRUE(select.IsNull(2)) << "an unbound parameter is NULL";
  EXPECT_FALSE(select.Step());
}

TEST_F(StatementTest, ErrorsCarrySqlitesMessageAndUniqueViolationsAreRecognised) {
  try {
    // Run is not called, so the error must come from preparing the statement in the constructor.
    Statement(db, "SELEKT 1");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos) << e.what();
  }
  Statement(db, "INSERT INTO t(k) VALUES('x')").Run();
  try {
    // The same primary key again, which SQLite reports as a uniqueness error.
    Statement(db, "INSERT INTO t(k) VALUES('x')").Run();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_TRUE(base::sqlite::IsUniqueViolation(e)) << e.what();
  }
  // An unrelated exception must not pass as a duplicate.
  EXPECT_FALSE(base::sqlite::IsUniqueViolation(std::runtime_error("other")));
}

}  // namespace
