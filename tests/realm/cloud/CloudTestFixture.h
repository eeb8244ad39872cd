/*
 * Gives the cloud tests a running realm with a preset clock and thin wrappers that send real HTTP
 * requests to its port. The constructor sets the clock, creates the module, hands it to the realm
 * and only then starts it, so a test body begins with a serving port. Answers pass through Json
 * and then Text.
 */
#pragma once
// A realm in the test process serving the cloud module, and JSON helpers for its answers.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "realm/cloud/CloudModule.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/InProcessRealm.h"

namespace realm::cloud {

class CloudTest : public ::testing::Test {
 protected:
  CloudTest() {
    realm.clock().Set(Clock::TimePoint(std::chrono::seconds(1'800'000'000)));
    module = std::make_shared<CloudModule>(realm.cloud(), CloudOptions{{}, 1000});
    realm.Keep(module);
    realm.Start();
  }

  testkit::HttpAnswer Post(const std::string& path, const std::string& body,
                           std::vector<std::string> headers = {}) {
    return testkit::Http(realm.cloudPort(), "POST", path, body, std::move(headers));
  }
  testkit::HttpAnswer Get(const std::string& target, std::vector<std::string> headers = {}) {
    return testkit::Http(realm.cloudPort(), "GET", target, "", std::move(headers));
  }
  // A parse error marks the test as failed but does not stop it; the document returned is then a
  // JSON null.
  static rapidjson::Document Json(const testkit::HttpAnswer& a) {
    rapidjson::Document d;
    d.Parse(a.body.c_str());
    EXPECT_FALSE(d.HasParseError()) << a.body;
    return d;
  }
  // A missing key, a value that is no string and a non-object all give "", so callers can compare
  // without checking first.
  static std::string Text(const rapidjson::Value& v, const char* key) {
    return v.IsObject() && v.HasMember(key) && v[key].IsString() ? v[key].GetString() : "";
  }
  static std::string ErrorCode(const testkit::HttpAnswer& a) { return Text(Json(a), "error"); }

  // Both values are pasted into the JSON unescaped, so they must hold no quotes or backslashes.
  rapidjson::Document SignUp(const std::string& email, const std::string& password) {
    auto a = Post("/v1/accounts/signUp",
                  R"({"email":")" + email + R"(","password":")" + password + R"("})");
    EXPECT_EQ(a.status, 200) << a.body;
    return Json(a);
  }
  testkit::HttpAnswer AdminGet(const std::string& path) {
    return Get(path, {std::string("X-Admin-Key: ") + testkit::InProcessRealm::kAdminKey});
  }

  testkit::InProcessRealm realm;
  std::shared_ptr<CloudModule> module;
};

}  // namespace realm::cloud
