/*
 * Runs the wire tool in memory through string streams and checks its exit status, output and error
 * text, first for input that decodes and then for input it must refuse.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "protocol/Json.h"

namespace velmora {
namespace {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun RunTool(std::string_view type, bool list, bool ignoreNulls, bool indent,
                const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  int status = RunWireTool(type, list, ignoreNulls, indent, in, out, err);
  return {status, out.str(), err.str()};
}

TEST(WireTool, WritesTheDecodedRecordBackWithTheSwitches) {
  // The key X fills x, the unknown key is dropped, and absent numbers are written as 0.
  auto run = RunTool("WorldPosition", false, false, false, R"({"X":5,"junk":1})");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "{\"id\":0,\"x\":5,\"y\":0}\n");
  EXPECT_EQ(run.err, "");

  // With nulls ignored, unset fields vanish but a zero such as endDays stays.
  run = RunTool("Premium", false, true, true, R"({"active":true})");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "{\n  \"active\": true,\n  \"endDays\": 0\n}\n");

  // A null element keeps its place in the list.
  run = RunTool("Level", true, false, false, R"([{"id":2},null])");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "[{\"id\":2,\"nexlevelexp\":0},null]\n");
}

TEST(WireTool, ExitsWithTwoAndTheDecodingErrorOnBadInput) {
  struct Case {
    std::string type;
    bool list;
    std::string input;
    std::string mentions;
  };
  for (const Case& c :
       {Case{"Item", false, R"({"kind":"SPOON"})", "Item.kind"},
        Case{"Item", true, R"({"kind":"AXE"})", "list<Item>"},
        Case{"Battle", false, "{", "invalid JSON"},
        Case{"AuthorizationMSG", false, R"({"status":"SUCCESS"})", "AuthorizationMSG.status"},
        Case{"Weapon", false, "{}", "unknown record type \"Weapon\""}}) {
    auto run = RunTool(c.type, c.list, false, false, c.input);
    // Status 2 goes with empty output, so a failed decode must not leave part of a record behind.
    EXPECT_EQ(run.status, 2) << c.input;
    EXPECT_EQ(run.out, "") << c.input;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace velmora
