// The operation table and the cloud route table: well-formed rows, one per name and address, and
// the value checks the realm applies to query values.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "protocol/CloudRoutes.h"
#include "protocol/Operations.h"

namespace {

using namespace velmora::protocol;

// A set's insert reports through .second whether the value was new, so a repeated name or address
// fails at its second row. The address key joins method and path, which lets two operations share
// a path as long as their methods differ.
TEST(OperationTableTest, NamesAndAddressesAreUniqueAndPathsAreAbsolute) {
  std::set<std::string> names, addresses;
  for (const Operation& op : Operations()) {
    EXPECT_TRUE(names.insert(std::string(op.name)).second) << op.name << " twice";
    EXPECT_TRUE(addresses.insert(std::string(MethodName(op.method)) + std::string(op.path)).second)
        << op.name << " shares its address";
    EXPECT_TRUE(op.path.starts_with("/")) << op.name;
    // Query keys belong in op.query, so a path carrying its own query string is refused here.
    EXPECT_EQ(op.path.find('?'), std::string_view::npos) << op.name;
    std::set<std::string_view> keys;
    for (const QueryKey& q : op.query) {
      EXPECT_TRUE(keys.insert(q.key).second) << op.name << " repeats " << q.key;
      EXPECT_NE(q.key, "token") << op.name;
      EXPECT_NE(q.key, "accountId") << op.name;
    }
    // The equality works both ways: a row without a body must leave bodyType empty, and a row with
    // any other body form must name a type.
    EXPECT_EQ(op.body == BodyForm::None, op.bodyType.empty()) << op.name;
    EXPECT_FALSE(op.answer.empty()) << op.name;
    // Comparing addresses means both lookups must hand back the table's own row. A copy, or a
    // table rebuilt on each call, would fail even with equal contents.
    EXPECT_EQ(FindOperation(op.name), &op);
    EXPECT_EQ(&Op(op.name), &op);
  }
}

TEST(OperationTableTest, AnUnknownNameIsAProgrammingErrorThatNamesIt) {
  EXPECT_EQ(FindOperation("NoSuchOperation"), nullptr);
  try {
    Op("NoSuchOperation");
    // Reached only when Op returns normally. An exception of a type other than std::logic_error
    // would pass the handler and fail the test as well.
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("NoSuchOperation"), std::string::npos);
  }
}

TEST(OperationTableTest, QueryValuesAreCheckedByTheirKind) {
  struct Case {
    ValueKind kind;
    const char* value;
    bool valid;
  };
  // The number rows sit around the type limits: 2147483648 is one above the largest Int32,
  // 9000000001 is too big for Int32 but fits Int64, and the twenty-digit value exceeds Int64. An
  // empty value is valid as Text but not as a number.
  const Case cases[] = {
      {ValueKind::Text, "", true},
      {ValueKind::Text, "a&b", true},
      {ValueKind::Int32, "-12", true},
      {ValueKind::Int32, "2147483648", false},
      {ValueKind::Int32, "1.5", false},
      {ValueKind::Int32, "", false},
      {ValueKind::Int64, "9000000001", true},
      {ValueKind::Int64, "99999999999999999999", false},
      {ValueKind::Int64, "12x", false},
      {ValueKind::Bool, "True", true},
      {ValueKind::Bool, "false", true},
      {ValueKind::Bool, "1", false},
      {ValueKind::Bool, "yes", false},
      {ValueKind::BattleType, "ONE_TO_ONE", true},
      {ValueKind::BattleType, "0", false},  // enumerations travel by name
      {ValueKind::ArenaLeague, "GOLD", true},
      {ValueKind::ArenaLeague, "DIAMOND", false},
      {ValueKind::EventKind, "DAILY", true},
      {ValueKind::EventType, "QUEST", true},
      {ValueKind::DropType, "GOLD", true},
      {ValueKind::DropType, "gold", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValidValue(c.kind, c.value), c.valid) << int(c.kind) << " " << c.value;
}

// The realm's admin-key guard covers "/realm-admin/": a game operation there would answer 401 to
// every player (as SendFeedback at "/admin/feedback" once did under an "/admin/" guard).
TEST(OperationTableTest, NoOperationLivesUnderTheAdminPrefix) {
  for (const Operation& op : Operations())
    EXPECT_FALSE(op.path.starts_with("/realm-admin/")) << op.name;
  // Stops the test on null, since the next line dereferences the result.
  ASSERT_TRUE(FindOperation("SendFeedback"));
  EXPECT_EQ(FindOperation("SendFeedback")->path, "/admin/feedback");
}

TEST(CloudRouteTableTest, NamesAndAddressesAreUniqueAndUnknownNamesAreRefused) {
  std::set<std::string> names, addresses;
  for (const CloudRoute& route : CloudRoutes()) {
    EXPECT_TRUE(names.insert(std::string(route.name)).second) << route.name;
    EXPECT_TRUE(
        addresses.insert(std::string(MethodName(route.method)) + std::string(route.path)).second)
        << route.name;
    EXPECT_TRUE(route.path.starts_with("/v1/") || route.path.starts_with("/realm-admin/"))
        << route.name;
    // Like Op, Cloud must return the table's own row, and it throws on an unknown name.
    EXPECT_EQ(&Cloud(route.name), &route);
  }
  EXPECT_THROW(Cloud("nothing"), std::logic_error);
}

}  // namespace
