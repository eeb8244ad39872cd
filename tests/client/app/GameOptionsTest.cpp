/*
 * Checks the command line on its own: AddGameOptions ties the options to a GameOptions object,
 * CLI11 fills it while parsing, and the tests look at the fields or at the error text. No game is
 * started.
 */
#include "client/app/GameOptions.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

namespace {

// Parses argv-style words; returns the CLI11 error text, or "".
std::string Parse(std::vector<std::string> words, velmora::GameOptions& o) {
  CLI::App app;
  // The options are bound to the caller's object, so o holds the values once parse has returned.
  velmora::AddGameOptions(app, o);
  std::reverse(words.begin(), words.end());  // CLI11 takes them last first
  try {
    app.parse(words);
  } catch (const CLI::ParseError& e) {
    return e.what();
  }
  return "";
}

TEST(GameOptions, EveryOptionIsRead) {
  velmora::GameOptions o;
  ASSERT_EQ(Parse({"--headless", "--data-dir", "/tmp/d", "--set", "serverURL=http://h:1", "--set",
                   "serverWS=ws://h:1/test", "--scene", "World", "--frames", "12", "--screenshot",
                   "/tmp/s.png", "--driver", "0"},
                  o),
            "");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/d"));
  // A repeated --set collects its values in the order given.
  EXPECT_EQ(o.assignments,
            (std::vector<std::string>{"serverURL=http://h:1", "serverWS=ws://h:1/test"}));
  EXPECT_EQ(o.scene, "World");
  EXPECT_EQ(o.frames, 12);
  EXPECT_EQ(o.screenshot, std::filesystem::path("/tmp/s.png"));
  // Port 0 is a real value here. The defaults test expects driverPort to be unset, so "any free
  // port" and "no driver" stay apart.
  EXPECT_EQ(o.driverPort, 0);
}

TEST(GameOptions, DefaultsAreAWindowOnTheFirstScreenWithoutDriver) {
  velmora::GameOptions o;
  ASSERT_EQ(Parse({}, o), "");
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.scene, "Auth");
  EXPECT_FALSE(o.frames);
  EXPECT_FALSE(o.driverPort);
  EXPECT_TRUE(o.assignments.empty());
}

TEST(GameOptions, BadValuesAreRefused) {
  // Among these are a negative and a non-numeric count, a port above 65535, a file that does not
  // exist and an option without its value. Each has to be refused while parsing, before a game
  // could start.
  const std::vector<std::vector<std::string>> cases = {
      {"--frames", "-1"},
      {"--frames", "many"},
      {"--driver", "70000"},
      {"--config", "/no/such/config.json"},
      {"--set"},
      {"--unknown"},
  };
  for (const auto& words : cases) {
    SCOPED_TRACE(words[0]);
    velmora::GameOptions o;
    EXPECT_NE(Parse(words, o), "");
  }
}

}  // namespace
