/*
 * Feeds reply bodies to CloudFileStore::ReadUrl and checks that a JSON object with a string "url"
 * gives that url, while the other bodies give Failed with a reason.
 */
#include "client/presentation/CloudFileStore.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(CloudFileStore, OnlyAnObjectWithATextUrlIsAnAddress) {
  struct Case {
    std::string body;
    std::string url;    // "" when refused
    std::string error;  // part of the reason when refused
  };
  const Case cases[] = {
      {R"({"url":"http://127.0.0.1:2/v1/storage/object?path=%2FItmes%2Fitems"})",
       "http://127.0.0.1:2/v1/storage/object?path=%2FItmes%2Fitems", ""},
      {R"({"url":7})", "", "carries no address"},
      {R"(["url"])", "", "carries no address"},
      {"", "", "not JSON"},
      {R"({"url":"x")", "", "not JSON"},
      // Deep enough to exhaust the stack of a recursive reader.
      {std::string(150 * 1024, '['), "", "nesting deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    const CloudFileStore::Answer a = CloudFileStore::ReadUrl(c.body);
    // An empty url in the table marks a refusal, whose error need only contain the expected part.
    // The printed body is cut to 30 characters because one case is 153600 brackets long.
    if (c.url.empty()) {
      EXPECT_EQ(a.kind, CloudFileStore::Answer::Kind::Failed) << c.body.substr(0, 30);
      EXPECT_NE(a.error.find(c.error), std::string::npos) << a.error;
    } else {
      EXPECT_EQ(a.kind, CloudFileStore::Answer::Kind::Url);
      EXPECT_EQ(a.url, c.url);
    }
  }
}

}  // namespace
}  // namespace velmora
