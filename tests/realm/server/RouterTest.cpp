/*
 * Checks how a Router turns requests into JSON responses: matching by method and path, the admin
 * key check, and the statuses for failures. Make builds each request and Dispatch is called on it
 * directly, so no server or socket takes part. RouterTest fills its router and sets the key in
 * SetUp, while the tests of key and prefix rules build their own without a key. The last tests use
 * Response and Request without a router.
 */
#include "realm/server/Router.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace realm {
namespace {

// An empty adminKey adds no header at all, so a header with an empty value cannot be made here.
Request Make(std::string method, std::string path, std::string adminKey = "") {
  Request r;
  r.method = std::move(method);
  r.path = std::move(path);
  if (!adminKey.empty()) r.headers.emplace_back("x-admin-KEY", std::move(adminKey));
  return r;
}

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    router.SetAdminKey("k3y");
    router.Add("GET", "/hello", [](const Request&) { return Response::Json(200, "{}"); });
    router.Add("POST", "/hello", [](const Request&) { return Response::Json(201, "{}"); });
    router.Add("GET", "/boom",
               [](const Request&) -> Response { throw std::runtime_error("broken handler"); });
    router.Add("GET", "/realm-admin/stats",
               [](const Request&) { return Response::Json(200, "[]"); });
  }
  Router router;
};

TEST_F(RouterTest, AnswersEveryRequestWithTheRightStatus) {
  // "k3" is a prefix of the real key and must still be refused. An unknown admin path gives 401
  // without the key and 404 with it, so the key check comes before the route lookup.
  struct Case {
    Request request;
    int status;
  } cases[] = {
      {Make("GET", "/hello"), 200},
      {Make("POST", "/hello"), 201},
      {Make("DELETE", "/hello"), 405},
      {Make("GET", "/hello/"), 404},
      {Make("GET", "/nowhere"), 404},
      {Make("GET", "/boom"), 500},
      {Make("GET", "/realm-admin/stats"), 401},
      {Make("GET", "/realm-admin/stats", "wrong"), 401},
      {Make("GET", "/realm-admin/stats", "k3"), 401},
      {Make("GET", "/realm-admin/stats", "k3y"), 200},
      {Make("GET", "/realm-admin/missing"), 401},
      {Make("GET", "/realm-admin/missing", "k3y"), 404},
  };
  for (const auto& c : cases) {
    Response r = router.Dispatch(c.request);
    EXPECT_EQ(r.status, c.status) << c.request.method << " " << c.request.path;
    EXPECT_EQ(r.contentType, "application/json");
    if (r.status >= 400) {
      EXPECT_NE(r.body.find("\"error\""), std::string::npos) << r.body;
    }
  }
}

TEST_F(RouterTest, WrongMethodNamesTheAllowedOnes) {
  Response r = router.Dispatch(Make("PUT", "/hello"));
  // Stops the test here if the header is absent, since the next lines index it.
  ASSERT_EQ(r.headers.size(), 1u);
  EXPECT_EQ(r.headers[0].first, "Allow");
  EXPECT_EQ(r.headers[0].second, "GET, POST");
}

TEST(RouterWithoutAdminKey, RefusesEveryAdminPath) {
  Router router;
  router.Add("GET", "/realm-admin/x", [](const Request&) { return Response::Json(200, "{}"); });
  EXPECT_EQ(router.Dispatch(Make("GET", "/realm-admin/x", "anything")).status, 401);
}

// Maintainers' routes under the old "/admin/" prefix would answer without the key; only the
// players' own operation there (SendFeedback) may be routed.
TEST(RouterAdminPrefix, RefusesAMaintainersRouteOutsideTheGuardedPrefix) {
  Router router;
  const Handler ok = [](const Request&) {
    return Response::Json(200, "{}");
  };
  // The refusal comes when the route is added, before any request can reach it.
  EXPECT_THROW(router.Add("POST", "/admin/clock", ok), std::logic_error);
  EXPECT_NO_THROW(router.Add("POST", "/admin/feedback", ok));
  EXPECT_NO_THROW(router.Add("POST", "/realm-admin/clock", ok));
  EXPECT_EQ(router.Dispatch(Make("POST", "/realm-admin/clock")).status, 401);
}

TEST(ResponseError, EscapesTheMessageIntoValidJson) {
  Response r = Response::Error(400, "bad \"quote\"\n");
  // In the raw string \n is a backslash and a letter, while the input holds a real newline.
  EXPECT_EQ(r.body, R"({"error":"bad \"quote\"\n"})");
}

TEST(RequestLookups, FindFirstQueryValueAndHeadersInAnyCase) {
  Request r;
  r.query = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
  r.headers = {{"Content-Type", "text/plain"}};
  ASSERT_NE(r.Query("a"), nullptr);
  EXPECT_EQ(*r.Query("a"), "1");
  EXPECT_EQ(r.Query("c"), nullptr);
  ASSERT_NE(r.Header("content-type"), nullptr);
  EXPECT_EQ(*r.Header("CONTENT-TYPE"), "text/plain");
}

}  // namespace
}  // namespace realm
