/*
 * Issues and verifies signed identity tokens with a clock the test moves by hand and a key kept in
 * a temporary folder. Two IdTokens objects over one folder share the key, which stands for a
 * restart; a second folder stands for another realm. The refusal cases change one thing at a time
 * in a good token, so that the check meant by the case is the one that refuses it.
 */
#include "realm/server/IdTokens.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "realm/server/Clock.h"
#include "realm/server/Encoding.h"
#include "realm/testkit/TempDir.h"

namespace realm {
namespace {

using namespace std::chrono_literals;

class IdTokensTest : public ::testing::Test {
 protected:
  // A fixed round time makes the issue and expiry claims exact numbers: 1,800,000,000 and 3600
  // seconds later.
  IdTokensTest() { clock.Set(Clock::TimePoint(std::chrono::seconds(1'800'000'000))); }
  testkit::TempDir dir;
  Clock clock;
};

// Returns a dot-separated part, counted from 0. For "a.b.c" and 1 the start is 2 and the next dot
// is at 3, giving "b". After the last dot find returns npos, and substr then takes the rest.
std::string Part(const std::string& jwt, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = jwt.find('.', start) + 1;
  return jwt.substr(start, jwt.find('.', start) - start);
}

TEST_F(IdTokensTest, AnIssuedTokenVerifiesWithItsClaims) {
  IdTokens tokens(dir.path(), clock);
  auto claims = tokens.Verify(tokens.Issue("u1", "a@b.cd", "password"));
  ASSERT_TRUE(claims.has_value());
  EXPECT_EQ(claims->uid, "u1");
  EXPECT_EQ(claims->email, "a@b.cd");
  EXPECT_EQ(claims->provider, "password");
  EXPECT_EQ(claims->issuer, IdTokens::kIssuer);
  EXPECT_EQ(claims->audience, IdTokens::kAudience);
  EXPECT_EQ(claims->issuedAt, 1'800'000'000);
  EXPECT_EQ(claims->expiresAt, 1'800'003'600);
}

TEST_F(IdTokensTest, TheKeySurvivesARestartAndIsPrivateToItsOwner) {
  // The first object is gone at the end of this line, so the next can only know the key from the
  // file.
  std::string token = IdTokens(dir.path(), clock).Issue("u1", "", "social");
  EXPECT_TRUE(IdTokens(dir.path(), clock).Verify(token).has_value());
  auto perms = std::filesystem::status(dir.path() / "idtoken-key.pem").permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(IdTokensTest, ExpiresAfterOneHour) {
  IdTokens tokens(dir.path(), clock);
  std::string token = tokens.Issue("u1", "", "password");
  clock.Advance(3599s);
  EXPECT_TRUE(tokens.Verify(token).has_value());
  // The limit itself is outside: at 3599 seconds the token holds, at 3600 it does not.
  clock.Advance(1s);
  EXPECT_FALSE(tokens.Verify(token).has_value());
}

TEST_F(IdTokensTest, RefusesTokensFromTheFuture) {
  IdTokens tokens(dir.path(), clock);
  clock.Advance(120s);
  std::string token = tokens.Issue("u1", "", "password");
  // With the clock set back, the token claims to have been issued 120 seconds from now.
  clock.Set(clock.now() - 120s);
  EXPECT_FALSE(tokens.Verify(token).has_value());
}

TEST_F(IdTokensTest, RefusesForgedAndForeignTokens) {
  IdTokens tokens(dir.path(), clock);
  testkit::TempDir otherDir;
  IdTokens foreign(otherDir.path(), clock);
  std::string good = tokens.Issue("u1", "a@b.cd", "password");
  std::string header = Part(good, 0), payload = Part(good, 1), signature = Part(good, 2);
  // Issuer, audience and times are those of a good token, so nothing but the signature can give
  // this payload away.
  std::string otherPayload = base::Base64UrlEncode(
      R"({"iss":"velmora-realm","aud":"velmora","sub":"admin","iat":1800000000,"exp":1800003600})");
  std::string noneHeader = base::Base64UrlEncode(R"({"alg":"none","typ":"JWT"})");
  std::string flipped = signature;
  // The choice of letter guarantees a change, whatever stood there before.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';

  const std::string cases[] = {
      "",
      "garbage",
      header + "." + payload,
      good + ".extra",
      header + "." + otherPayload + "." + signature,  // payload swapped
      header + "." + payload + "." + flipped,         // signature altered
      noneHeader + "." + payload + ".",               // unsigned
      noneHeader + "." + payload + "." + signature,   // algorithm swapped
      foreign.Issue("u1", "a@b.cd", "password"),      // another realm's key
      header + "=." + payload + "." + signature,      // not base64url
  };
  for (const auto& token : cases) EXPECT_FALSE(tokens.Verify(token).has_value()) << token;
  // The untouched token still passes, so the refusals do not come from the clock or the key.
  EXPECT_TRUE(tokens.Verify(good).has_value());
}

}  // namespace
}  // namespace realm
