// Request bodies and ID tokens that nest without end are refused with a reason; the cloud
// emulator keeps serving and stores nothing of them.
#include <string>

#include "CloudTestFixture.h"
#include "base/Encoding.h"
#include "realm/server/Statement.h"

namespace realm::cloud {
namespace {

class HostileJsonTest : public CloudTest {};

// 150 * 1024 gives 153,600 opening brackets, each one level deeper and none closed, far beyond the
// 256 levels named in the expected message.
const std::string kDeep(150 * 1024, '[');

TEST_F(HostileJsonTest, DeeplyNestedBodiesAreRefusedOnEveryPostRoute) {
  const char* routes[] = {
      "/v1/accounts/signUp",
      "/v1/accounts/signInWithPassword",
      "/v1/accounts/sendPasswordReset",
      "/v1/accounts/resetPassword",
      "/v1/accounts/signInWithGameServices",
      "/v1/accounts/signInWithSocial",
      "/v1/accounts/lookup",
      "/v1/accounts/signOut",
      "/v1/token",
      "/v1/crashlog",
      "/v1/analytics",
      "/v1/push/register",
  };
  for (const char* route : routes) {
    const auto a = Post(route, kDeep);
    EXPECT_EQ(a.status, 400) << route << ": " << a.body;
    EXPECT_EQ(ErrorCode(a), "invalid_json") << route;
    // Unclosed brackets would be invalid JSON at any depth, so the status and code alone prove
    // little; the message shows that the depth limit ended the parse.
    EXPECT_NE(Text(Json(a), "message").find("deeper than 256 levels"), std::string::npos)
        << route << ": " << a.body;
  }
  for (const char* table :
       {"accounts", "crash_reports", "analytics_events", "push_registrations"}) {
    Statement q(realm.db(), std::string("SELECT COUNT(*) FROM ") + table);
    // COUNT(*) yields a row even for an empty table, so a failed Step means the query itself went
    // wrong.
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.Int(0), 0) << table;
  }
  EXPECT_EQ(Get("/v1/remoteConfig").status, 200);
}

TEST_F(HostileJsonTest, AnIdTokenWithADeepHeaderIsNotVerified) {
  // The token has the usual three parts split by dots, but its header and payload both decode to
  // the deep nesting.
  const std::string token =
      base::Base64UrlEncode(kDeep) + "." + base::Base64UrlEncode(kDeep) + ".c2ln";
  EXPECT_FALSE(realm.cloud().idTokens.Verify(token));
}

}  // namespace
}  // namespace realm::cloud
