#include "protocol/JsonReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonReader, ReadsValuesUpToTheDepthLimit) {
  struct Case {
    std::string text;
    bool ok;
    std::string reason;  // part of the reason when refused
  };
  const Case cases[] = {
      {R"({"a":[1,2,{"b":"c"}],"d":null})", true, ""},
      {"  42 ", true, ""},
      {Nested(velmora::kMaxJsonDepth), true, ""},
      {Nested(velmora::kMaxJsonDepth + 1), false, "nesting deeper than 256 levels"},
      // Far past the limit: the text that took the realm down must end as an error, not a crash.
      {std::string(150 * 1024, '['), false, "nesting deeper than 256 levels"},
      {std::string(150 * 1024, '{').insert(1, "\"a\":"), false, "invalid JSON"},
      {R"({"a":1} x)", false, "invalid JSON"},
      {"", false, "invalid JSON"},
      {R"({"a":)", false, "invalid JSON"},
  };
  for (const Case& c : cases) {
    rapidjson::Document doc;
    std::string why;
    EXPECT_EQ(velmora::ReadJson(c.text, doc, why), c.ok) << c.text.substr(0, 40);
    if (c.ok) {
      EXPECT_TRUE(why.empty());
      EXPECT_FALSE(doc.IsNull() && c.text.find("null") == std::string::npos);
    } else {
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
      EXPECT_NE(why.find("at offset"), std::string::npos) << why;
      EXPECT_TRUE(doc.IsNull());
    }
  }
}

TEST(JsonReader, KeepsTheReadValue) {
  rapidjson::Document doc;
  std::string why;
  ASSERT_TRUE(velmora::ReadJson(R"({"name":"Ana\u00efs","list":[1,{"x":-2}]})", doc, why)) << why;
  ASSERT_TRUE(doc.IsObject());
  EXPECT_STREQ(doc["name"].GetString(), "Ana\xc3\xafs");
  EXPECT_EQ(doc["list"][1]["x"].GetInt(), -2);
  // A smaller limit of the caller's own choosing holds as well.
  EXPECT_FALSE(velmora::ReadJson(R"({"a":{"b":{}}})", doc, why, 2));
  EXPECT_TRUE(doc.IsNull());
}

}  // namespace
