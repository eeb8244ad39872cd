/*
 * Pins down the stored password text, a scheme, an iteration count, a salt and a hash split by
 * dollar signs, and checks that malformed texts simply fail to verify.
 */
#include "realm/cloud/Passwords.h"

#include <gtest/gtest.h>

namespace realm::cloud {
namespace {

TEST(Passwords, VerifyOnlyTheRightPassword) {
  std::string stored = HashPassword("correct horse", 1000);
  EXPECT_TRUE(VerifyPassword("correct horse", stored));
  EXPECT_FALSE(VerifyPassword("correct horsE", stored));
  EXPECT_FALSE(VerifyPassword("", stored));
  EXPECT_NE(HashPassword("correct horse", 1000), stored);  // fresh salt each time
  EXPECT_TRUE(stored.starts_with("pbkdf2-sha256$1000$"));
}

TEST(Passwords, RefuseMalformedStoredTexts) {
  std::string good = HashPassword("pw1234", 10);
  // The scheme and its dollar sign fill indexes 0 to 13 and the count 10 fills 14 and 15, so the
  // search finds the dollar sign at 16 and tail keeps it.
  auto tail = good.substr(good.find('$', 15));
  const std::string cases[] = {
      "",
      "plain-text-password",
      "md5$10" + tail,
      "pbkdf2-sha256$0" + tail,
      "pbkdf2-sha256$-5" + tail,
      "pbkdf2-sha256$99999999999" + tail,
      "pbkdf2-sha256$10x" + tail,
      "pbkdf2-sha256$10$!!$AAAA",
      "pbkdf2-sha256$10$AAAA$AAAA",  // hash of the wrong length
      good + "$more",
  };
  for (const auto& stored : cases) EXPECT_FALSE(VerifyPassword("pw1234", stored)) << stored;
  EXPECT_TRUE(VerifyPassword("pw1234", good));
}

}  // namespace
}  // namespace realm::cloud
