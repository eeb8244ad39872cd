/*
 * Checks engine::Settings, a set of named texts filled from a JSON file or from name=value
 * assignments and read back through Get and GetOr. The calls are static and the values outlive a
 * test, so the fixture clears them before and after each one. LoadFile and Assign return an empty
 * string on success and an error text otherwise, which is why the tests compare with "" or search
 * the message.
 */
#include "engine/storage/Settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TempFolder.h"

using engine::Settings;
using velmora_test::TempFolder;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Settings::Clear(); }
  void TearDown() override { Settings::Clear(); }
  std::filesystem::path Write(const std::string& text) {
    auto p = dir.path() / "config.json";
    std::ofstream(p) << text;
    return p;
  }
  TempFolder dir;
};

TEST_F(SettingsTest, AFileGivesTextsNumbersAndBooleansAsText) {
  const auto file = Write(R"({"serverURL":"http://127.0.0.1:8001","countBattleForADS":5,
                              "ratio":0.25,"verbose":true})");
  ASSERT_EQ(Settings::LoadFile(file), "");
  EXPECT_EQ(Settings::Get("serverURL"), "http://127.0.0.1:8001");
  EXPECT_EQ(Settings::Get("countBattleForADS"), "5");
  EXPECT_EQ(Settings::Get("ratio"), "0.25");
  EXPECT_EQ(Settings::Get("verbose"), "true");
  EXPECT_EQ(Settings::GetOr("absent", "fallback"), "fallback");
}

TEST_F(SettingsTest, ABadFileIsRefusedWholeWithItsReason) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // In the last three cases a good serverURL stands before the bad member, so storing members
  // while reading them would leave it set and fail the last check in the loop.
  const Case cases[] = {
      {R"({"serverURL": )", "not valid JSON"},
      {R"(["serverURL"])", "must hold a JSON object"},
      {R"({"serverURL":"x","nested":{"a":1}})", "\"nested\""},
      {R"({"serverURL":"x","list":[1]})", "\"list\""},
      {R"({"serverURL":"x","none":null})", "\"none\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto error = Settings::LoadFile(Write(c.text));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find("config.json"), std::string::npos) << error;
    EXPECT_FALSE(Settings::Get("serverURL").has_value());
  }
  EXPECT_NE(Settings::LoadFile(dir.path() / "missing.json").find("missing.json"),
            std::string::npos);
}

TEST_F(SettingsTest, AssignmentsSplitAtTheFirstEqualsSignAndReplaceEarlierValues) {
  ASSERT_EQ(Settings::Assign("serverWS=ws://h:1/test?a=b"), "");
  EXPECT_EQ(Settings::Get("serverWS"), "ws://h:1/test?a=b");
  // An empty value counts as present: Get gives an empty text here, not an empty optional.
  ASSERT_EQ(Settings::Assign("serverWS="), "");
  EXPECT_EQ(Settings::Get("serverWS"), "");
  EXPECT_NE(Settings::Assign("novalue"), "");
  EXPECT_NE(Settings::Assign("=value"), "");
  EXPECT_FALSE(Settings::Get("novalue").has_value());
}

}  // namespace
