/*
 * Exercises the account endpoints over HTTP, from sign-up and sign-in to mail codes, token refresh
 * and the admin lists. Tests carry the refresh token from one answer into later requests, and take
 * mailed codes from the admin outbox. Results are also checked behind the endpoints, through the
 * realm's ID token verifier and its database. Expiry is tested by advancing the realm's clock
 * instead of waiting.
 */
#include <sqlite3.h>

#include "CloudTestFixture.h"
#include "realm/server/Statement.h"

namespace realm::cloud {
namespace {

using namespace std::chrono_literals;

// Finds the code in either of two mail forms: after "code=" in a link, or at the start of the line
// that follows a colon. The link form wins if both occur. It takes up to 64 characters, so a
// shorter code followed by more text would come back with that text attached. A mail with neither
// form gives an empty string.
std::string CodeFromMail(const std::string& body) {
  auto at = body.find("code=");
  if (at != std::string::npos) return body.substr(at + 5, 64);
  auto nl = body.find(":\n");
  return nl == std::string::npos ? "" : body.substr(nl + 2, 64);
}

class AccountsTest : public CloudTest {};

TEST_F(AccountsTest, AskedVerificationMailCarriesALinkAndSignInGivesAVerifiableIdToken) {
  auto user = SignUp("Hero@Velmora.test", "secret1");
  std::string uid = Text(user, "uid");
  EXPECT_FALSE(uid.empty());
  EXPECT_FALSE(user["emailVerified"].GetBool());
  EXPECT_EQ(Json(AdminGet("/realm-admin/outbox")).Size(), 0u);  // mailed only when asked
  // This body is used again after verification, to show that the same session is then refused
  // another mail.
  const std::string refresh = R"({"refreshToken":")" + Text(user, "refreshToken") + "\"}";
  const auto asked = Post("/v1/accounts/sendEmailVerification", refresh);
  EXPECT_EQ(asked.status, 200) << asked.body;

  auto outbox = Json(AdminGet("/realm-admin/outbox"));
  ASSERT_TRUE(outbox.IsArray());
  // An ASSERT rather than an EXPECT, because indexing an empty list below would be invalid.
  ASSERT_EQ(outbox.Size(), 1u);
  EXPECT_EQ(Text(outbox[0], "to"), "Hero@Velmora.test");
  EXPECT_EQ(Text(outbox[0], "kind"), "verify-email");
  std::string body = Text(outbox[0], "body");
  std::string link = "http://127.0.0.1:" + std::to_string(realm.cloudPort());
  auto at = body.find(link);
  ASSERT_NE(at, std::string::npos) << body;
  // Cuts the origin off the link and keeps the rest of the line, which is the path and query that
  // Get expects. The count is the newline's position minus the start of the link and the length of
  // the origin. Without a newline the count is huge and substr stops at the end of the body.
  std::string target = body.substr(at + link.size(), body.find('\n', at) - at - link.size());
  EXPECT_EQ(Get(target).status, 200);
  EXPECT_EQ(ErrorCode(Get(target)), "invalid_code");  // a code works once

  // Addresses match in any letter case.
  auto signIn = Post("/v1/accounts/signInWithPassword",
                     R"({"email":"hero@velmora.test","password":"secret1"})");
  ASSERT_EQ(signIn.status, 200) << signIn.body;
  auto session = Json(signIn);
  EXPECT_EQ(Text(session, "uid"), uid);
  // The flag was false at sign-up and is true in this new session, so opening the link changed the
  // stored account.
  EXPECT_TRUE(session["emailVerified"].GetBool());
  auto claims = realm.idTokens().Verify(Text(session, "idToken"));
  ASSERT_TRUE(claims.has_value());
  EXPECT_EQ(claims->uid, uid);
  EXPECT_EQ(claims->provider, "password");
  EXPECT_EQ(session["expiresIn"].GetInt(), 3600);

  // Once verified, or without a session or an address, no mail goes out.
  EXPECT_EQ(ErrorCode(Post("/v1/accounts/sendEmailVerification", refresh)), "already_verified");
  EXPECT_EQ(ErrorCode(Post("/v1/accounts/sendEmailVerification", R"({"refreshToken":"0"})")),
            "invalid_refresh_token");
  // A game-services player has no address on file, which makes this the no_email case.
  auto player = Json(Post("/v1/accounts/signInWithGameServices", R"({"serverCode":"gs:ana"})"));
  EXPECT_EQ(ErrorCode(Post("/v1/accounts/sendEmailVerification",
                           R"({"refreshToken":")" + Text(player, "refreshToken") + "\"}")),
            "no_email");
  // Still the single mail from the start: none of the three refusals sent another.
  EXPECT_EQ(Json(AdminGet("/realm-admin/outbox")).Size(), 1u);
}

TEST_F(AccountsTest, PasswordsAreStoredOnlyAsSaltedHashes) {
  SignUp("a@b.cd", "secret1");
  SignUp("c@d.ef", "secret1");
  // Reads the stored column directly, since the check concerns what the database holds and not
  // what an endpoint answers.
  Statement q(realm.db(), "SELECT password_hash FROM accounts ORDER BY email");
  std::vector<std::string> hashes;
  while (q.Step()) hashes.push_back(q.Text(0));
  ASSERT_EQ(hashes.size(), 2u);
  EXPECT_EQ(hashes[0].find("secret1"), std::string::npos);
  EXPECT_TRUE(hashes[0].starts_with("pbkdf2-sha256$"));
  EXPECT_NE(hashes[0], hashes[1]);  // same password, different salt
}

// Starts with one account and then sends requests that must all fail, comparing both the status
// and the error code. An empty, absent or non-string field gives missing_field in each case. A
// wrong password and an unknown address give the same answer, so a caller can't tell which
// addresses exist. Each provider also refuses a credential without its own prefix, as with gs:bob
// sent to the social sign-in.
TEST_F(AccountsTest, RefusesBadSignUpsAndSignInsWithStableCodes) {
  SignUp("taken@b.cd", "secret1");
  struct Case {
    const char* path;
    std::string body;
    int status;
    const char* code;
  } cases[] = {
      {"/v1/accounts/signUp", R"({"email":"taken@b.cd","password":"secret2"})", 409,
       "email_exists"},
      {"/v1/accounts/signUp", R"({"email":"TAKEN@b.cd","password":"secret2"})", 409,
       "email_exists"},
      {"/v1/accounts/signUp", R"({"email":"new@b.cd","password":"12345"})", 400, "weak_password"},
      // Five characters in ten bytes: characters count, not bytes.
      {"/v1/accounts/signUp",
       "{\"email\":\"n@b.cd\",\"password\":\"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\"}", 400,
       "weak_password"},
      {"/v1/accounts/signUp", R"({"email":"no-at-sign","password":"secret1"})", 400,
       "invalid_email"},
      {"/v1/accounts/signUp", R"({"email":"","password":"secret1"})", 400, "missing_field"},
      {"/v1/accounts/signUp", R"({"email":"x@y.zz"})", 400, "missing_field"},
      {"/v1/accounts/signUp", R"({"email":5,"password":"secret1"})", 400, "missing_field"},
      {"/v1/accounts/signUp", "{not json", 400, "invalid_json"},
      {"/v1/accounts/signUp", "[1,2]", 400, "invalid_json"},
      {"/v1/accounts/signUp", "", 400, "invalid_json"},
      {"/v1/accounts/signInWithPassword", R"({"email":"taken@b.cd","password":"wrong!"})", 400,
       "invalid_credentials"},
      {"/v1/accounts/signInWithPassword", R"({"email":"nobody@b.cd","password":"secret1"})", 400,
       "invalid_credentials"},
      {"/v1/token", R"({"refreshToken":"made-up"})", 401, "invalid_refresh_token"},
      {"/v1/accounts/lookup", R"({"refreshToken":"made-up"})", 401, "invalid_refresh_token"},
      {"/v1/accounts/resetPassword", R"({"code":"made-up","newPassword":"secret9"})", 400,
       "invalid_code"},
      {"/v1/accounts/signInWithGameServices", R"({"serverCode":"alice"})", 400,
       "invalid_credential"},
      {"/v1/accounts/signInWithGameServices", R"({"serverCode":"gs:a b"})", 400,
       "invalid_credential"},
      {"/v1/accounts/signInWithSocial", R"({"accessToken":"gs:bob"})", 400, "invalid_credential"},
  };
  for (const auto& c : cases) {
    auto a = Post(c.path, c.body);
    EXPECT_EQ(a.status, c.status) << c.path << " " << c.body << " -> " << a.body;
    EXPECT_EQ(ErrorCode(a), c.code) << c.path << " " << c.body;
  }
  // Only the account made at the start remains, so no refused request left one behind.
  EXPECT_EQ(Json(AdminGet("/realm-admin/accounts")).Size(), 1u);
}

TEST_F(AccountsTest, RefreshTokenKeepsTheSessionUntilSignOut) {
  auto user = SignUp("a@b.cd", "secret1");
  std::string refresh = Text(user, "refreshToken");
  // The same refresh token serves lookup, token and signOut below; using it does not consume it.
  std::string body = R"({"refreshToken":")" + refresh + R"("})";

  auto me = Json(Post("/v1/accounts/lookup", body));
  EXPECT_EQ(Text(me, "uid"), Text(user, "uid"));
  EXPECT_EQ(Text(me, "email"), "a@b.cd");
  EXPECT_FALSE(me.HasMember("idToken"));

  // Moves the issue time, so the refreshed token differs from the first. Two tokens issued for one
  // account in the same second could come out identical.
  realm.clock().Advance(10s);
  auto fresh = Json(Post("/v1/token", body));
  EXPECT_NE(Text(fresh, "idToken"), Text(user, "idToken"));
  auto claims = realm.idTokens().Verify(Text(fresh, "idToken"));
  ASSERT_TRUE(claims.has_value());
  // The test clock starts at 1,800,000,000, and ten seconds have been added.
  EXPECT_EQ(claims->issuedAt, 1'800'000'010);

  // The first token runs out after its hour; the refreshed one lasts ten seconds longer.
  realm.clock().Advance(3591s);
  EXPECT_FALSE(realm.idTokens().Verify(Text(user, "idToken")).has_value());
  EXPECT_TRUE(realm.idTokens().Verify(Text(fresh, "idToken")).has_value());

  EXPECT_EQ(Post("/v1/accounts/signOut", body).status, 200);
  // Signing out ends the refresh token for both endpoints that accept it.
  EXPECT_EQ(Post("/v1/token", body).status, 401);
  EXPECT_EQ(Post("/v1/accounts/lookup", body).status, 401);
}

TEST_F(AccountsTest, PasswordResetMailsACodeThatSetsANewPasswordAndEndsSessions) {
  auto user = SignUp("a@b.cd", "secret1");
  // Kept from before the reset, to show later that changing the password ends sessions that were
  // already open.
  std::string oldSession = R"({"refreshToken":")" + Text(user, "refreshToken") + R"("})";
  EXPECT_EQ(Post("/v1/accounts/sendPasswordReset", R"({"email":"a@b.cd"})").status, 200);
  // Unknown addresses get the same answer and no mail.
  EXPECT_EQ(Post("/v1/accounts/sendPasswordReset", R"({"email":"x@b.cd"})").status, 200);
  auto outbox = Json(AdminGet("/realm-admin/outbox"));
  // Two resets were requested but one mail exists, so the unknown address produced none even
  // though its answer was also 200.
  ASSERT_EQ(outbox.Size(), 1u);
  EXPECT_EQ(Text(outbox[0], "kind"), "password-reset");
  std::string code = CodeFromMail(Text(outbox[0], "body"));

  auto reset = Post("/v1/accounts/resetPassword",
                    R"({"code":")" + code + R"(","newPassword":"better-secret"})");
  EXPECT_EQ(reset.status, 200) << reset.body;
  EXPECT_EQ(Post("/v1/token", oldSession).status, 401);
  EXPECT_EQ(
      Post("/v1/accounts/signInWithPassword", R"({"email":"a@b.cd","password":"secret1"})").status,
      400);
  EXPECT_EQ(
      Post("/v1/accounts/signInWithPassword", R"({"email":"a@b.cd","password":"better-secret"})")
          .status,
      200);
}

TEST_F(AccountsTest, ResetCodesExpireAfterThreeDays) {
  SignUp("a@b.cd", "secret1");
  Post("/v1/accounts/sendPasswordReset", R"({"email":"a@b.cd"})");
  auto outbox = Json(AdminGet("/realm-admin/outbox"));
  ASSERT_EQ(outbox.Size(), 1u);
  std::string code = CodeFromMail(Text(outbox[0], "body"));
  // Lands exactly on 72 hours, so a code of that age must already be refused, not only an older
  // one. The code was never used, which leaves its age as the reason for invalid_code.
  realm.clock().Advance(std::chrono::hours(72));
  auto reset = Post("/v1/accounts/resetPassword",
                    R"({"code":")" + code + R"(","newPassword":"better-secret"})");
  EXPECT_EQ(ErrorCode(reset), "invalid_code");
}

// Signs in twice with each test credential: the first call creates the account and the second must
// find it again by the same uid. The provider must appear both in the answer and in the ID token's
// claims.
TEST_F(AccountsTest, TestProvidersNameTheirPlayersAndKeepOneAccountEach) {
  struct Case {
    const char* path;
    const char* field;
    const char* credential;
    const char* provider;
    const char* email;
  } cases[] = {
      {"/v1/accounts/signInWithGameServices", "serverCode", "gs:alice", "gamesservices", ""},
      {"/v1/accounts/signInWithSocial", "accessToken", "sn:bob", "social", "bob@social.test"},
  };
  for (const auto& c : cases) {
    // Assembles a one-field body, for example {"serverCode":"gs:alice"}.
    std::string body = std::string(R"({")") + c.field + R"(":")" + c.credential + R"("})";
    auto first = Json(Post(c.path, body));
    auto second = Json(Post(c.path, body));
    EXPECT_EQ(Text(first, "uid"), Text(second, "uid")) << c.credential;
    EXPECT_EQ(Text(first, "provider"), c.provider);
    EXPECT_EQ(Text(first, "email"), c.email);
    // The display name is the credential without its three-character prefix, so gs:alice becomes
    // alice.
    EXPECT_EQ(Text(first, "displayName"), std::string(c.credential).substr(3));
    auto claims = realm.idTokens().Verify(Text(first, "idToken"));
    ASSERT_TRUE(claims.has_value()) << c.credential;
    EXPECT_EQ(claims->provider, c.provider);
  }
  // Same name, other provider: another player.
  auto gsBob = Json(Post("/v1/accounts/signInWithGameServices", R"({"serverCode":"gs:bob"})"));
  auto snBob = Json(Post("/v1/accounts/signInWithSocial", R"({"accessToken":"sn:bob"})"));
  EXPECT_NE(Text(gsBob, "uid"), Text(snBob, "uid"));
  // The three are alice, the social bob and the game-services bob. The social bob already existed
  // from the loop, so signing in again added nothing.
  EXPECT_EQ(Json(AdminGet("/realm-admin/accounts")).Size(), 3u);
}

// A missing key and a wrong key must both give 401, while the right key opens the same path.
TEST_F(AccountsTest, AdminListsNeedTheAdminKey) {
  for (const char* path : {"/realm-admin/accounts", "/realm-admin/outbox"}) {
    EXPECT_EQ(Get(path).status, 401) << path;
    EXPECT_EQ(Get(path, {"X-Admin-Key: nope"}).status, 401) << path;
    EXPECT_EQ(AdminGet(path).status, 200) << path;
  }
  // The guard covers writes too: this well-formed change is refused because it carries no key.
  EXPECT_EQ(Post("/realm-admin/remote-config", R"({"key":"AdsCount","value":"3"})").status, 401);
}

}  // namespace
}  // namespace realm::cloud
