/*
 * Checks schema migration, the connection's settings and transactions against real SQLite files in
 * temporary folders. Migrate takes a module name and an ordered list of steps, and records per
 * module how many have run, so a list may grow at its end but not shrink. The tests look at the
 * result through plain SQL rather than through what the calls report.
 */
#include "realm/server/Database.h"

#include <gtest/gtest.h>

#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"
#include "realm/testkit/TempDir.h"

namespace realm {
namespace {

std::int64_t Count(sqlite3* db, const std::string& sql) {
  Statement q(db, sql);
  return q.Step() ? q.Int(0) : -1;
}

// The version is the number of steps done: two after v1, three after v2. Reopening with v2 runs
// just the third step; running the first again would fail because table a exists.
TEST(Migrate, RunsEachStepOnceAndAppendedStepsLater) {
  testkit::TempDir dir;
  const std::vector<std::string> v1 = {"CREATE TABLE a(x INTEGER)", "INSERT INTO a VALUES(1)"};
  {
    // The scope closes this connection, so the later one finds the version in the file.
    Database db(dir.path() / "r.db");
    Migrate(db.handle(), "mod", v1);
    Migrate(db.handle(), "mod", v1);  // a second start changes nothing
    EXPECT_EQ(Count(db.handle(), "SELECT COUNT(*) FROM a"), 1);
  }
  Database db(dir.path() / "r.db");
  auto v2 = v1;
  v2.push_back("INSERT INTO a VALUES(2)");
  Migrate(db.handle(), "mod", v2);
  EXPECT_EQ(Count(db.handle(), "SELECT COUNT(*) FROM a"), 2);
  EXPECT_EQ(Count(db.handle(), "SELECT version FROM schema_versions WHERE module = 'mod'"), 3);
  // Modules keep separate versions.
  Migrate(db.handle(), "other", {"CREATE TABLE b(y)"});
  EXPECT_EQ(Count(db.handle(), "SELECT version FROM schema_versions WHERE module = 'other'"), 1);
}

// The second step fails at its second statement, after table t was created. The step is undone as
// a whole, so t is gone, while the first step stays and the version is 1.
TEST(Migrate, AFailingStepLeavesNothingBehindAndNamesTheModule) {
  testkit::TempDir dir;
  Database db(dir.path() / "r.db");
  try {
    Migrate(db.handle(), "shop",
            {"CREATE TABLE ok(x)", "CREATE TABLE t(x); INSERT INTO nope VALUES(1)"});
    FAIL() << "the broken step was accepted";
  } catch (const std::runtime_error& e) {
    // Steps are counted from 1 in the message.
    EXPECT_NE(std::string(e.what()).find("migration 2 of shop"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Count(db.handle(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 't'"), 0);
  EXPECT_EQ(Count(db.handle(), "SELECT version FROM schema_versions WHERE module = 'shop'"), 1);
}

TEST(Migrate, StepsSpellGeneratedIdsAndCaseBlindTextWithTheStoresTokens) {
  testkit::TempDir dir;
  Database db(dir.path() / "r.db");
  Migrate(db.handle(), "mod",
          {"CREATE TABLE people(id {AUTO_ID}, email {CASE_BLIND_TEXT} UNIQUE, name TEXT)"});
  Statement insert(db.handle(), "INSERT INTO people(email, name) VALUES(?, ?) RETURNING id");
  insert.Bind(1, std::string_view("Ann@Example.org")).Bind(2, std::string_view("Ann"));
  ASSERT_TRUE(insert.Step());
  EXPECT_EQ(insert.Int(0), 1) << "the id is generated";
  // The step above stopped at the RETURNING row; this takes the statement to its end before the
  // next insert.
  insert.Run();
  try {
    Statement(db.handle(), "INSERT INTO people(email) VALUES('ann@example.ORG')").Run();
    FAIL() << "the same address in other letter case was taken";
  } catch (const std::exception& e) {
    EXPECT_TRUE(IsUniqueViolation(e)) << e.what();
  }
  // A third spelling finds the row, so plain comparison ignores letter case as well as the UNIQUE
  // check.
  EXPECT_EQ(Count(db.handle(), "SELECT COUNT(*) FROM people WHERE email = 'ANN@EXAMPLE.ORG'"), 1);
}

TEST(Migrate, RefusesADatabaseNewerThanTheRealm) {
  testkit::TempDir dir;
  Database db(dir.path() / "r.db");
  // This records version 2; a list of one step is then shorter than what the file has already been
  // through.
  Migrate(db.handle(), "m", {"CREATE TABLE a(x)", "CREATE TABLE b(x)"});
  EXPECT_THROW(Migrate(db.handle(), "m", {"CREATE TABLE a(x)"}), std::runtime_error);
}

TEST(Database, OpensInWalModeWithFullSync) {
  testkit::TempDir dir;
  Database db(dir.path() / "r.db");
  Statement mode(db.handle(), "PRAGMA journal_mode");
  ASSERT_TRUE(mode.Step());
  EXPECT_EQ(mode.Text(0), "wal");
  EXPECT_EQ(Count(db.handle(), "PRAGMA synchronous"), 2);  // FULL
}

TEST(Transaction, RollsBackUnlessCommitted) {
  testkit::TempDir dir;
  Database db(dir.path() / "r.db");
  Exec(db.handle(), "CREATE TABLE a(x UNIQUE)");
  {
    // Leaving the scope without Commit undoes the insert.
    Transaction tx(db.handle());
    Exec(db.handle(), "INSERT INTO a VALUES(1)");
  }
  EXPECT_EQ(Count(db.handle(), "SELECT COUNT(*) FROM a"), 0);
  {
    Transaction tx(db.handle());
    Statement(db.handle(), "INSERT INTO a VALUES(?)").Bind(1, std::int64_t{7}).Run();
    tx.Commit();
  }
  EXPECT_EQ(Count(db.handle(), "SELECT x FROM a"), 7);
  try {
    Statement(db.handle(), "INSERT INTO a VALUES(7)").Run();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_TRUE(IsUniqueViolation(e));
  }
}

}  // namespace
}  // namespace realm
