/*
 * Checks how query text is escaped, first string by string and then in whole addresses, where a
 * value must not be able to add parameters of its own.
 */
#include "engine/net/Query.h"

#include <gtest/gtest.h>

namespace {

using engine::net::PercentEncode;
using engine::net::QueryParams;
using engine::net::WithQuery;

TEST(PercentEncode, KeepsPlainNamesAndNumbersAndEncodesEverythingElse) {
  const struct {
    // A std::string, not a char pointer, so the input with a zero byte inside keeps all 3 bytes.
    std::string in;
    std::string out;
  } cases[] = {
      {"Knight42", "Knight42"},          {"-1234567890", "-1234567890"},
      {"a-b_c.d~e", "a-b_c.d~e"},        {"", ""},
      {"two words", "two%20words"},      {"x&name=y", "x%26name%3Dy"},
      {"+/?#%", "%2B%2F%3F%23%25"},      {"\xD0\x9A\xD0\xB8\xD0\xBC", "%D0%9A%D0%B8%D0%BC"},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
}

TEST(WithQuery, AppendsEveryParameterInOrderWithValuesKeptWhole) {
  EXPECT_EQ(WithQuery("http://h:1/friends/find",
                      {{"token", "t"}, {"accountId", "id 7"}, {"name", "Bob&admin=True"}}),
            "http://h:1/friends/find?token=t&accountId=id%207&name=Bob%26admin%3DTrue");
}

// The separator depends on the base: "&" after an existing "?". An empty list adds nothing, not
// even a bare "?".
TEST(WithQuery, ContinuesAnExistingQueryAndLeavesABaseWithoutParametersAlone) {
  EXPECT_EQ(WithQuery("/a?x=1", {{"y", "2"}}), "/a?x=1&y=2");
  EXPECT_EQ(WithQuery("/a", QueryParams{}), "/a");
}

}  // namespace
