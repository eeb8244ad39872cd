// The realm decrypts what the game client encrypts, with the key the client makes from the
// payload password (UTF-8 round trip, zero padding, cutting), and the passwords it generates
// keep their whole strength through that round trip.
#include <gtest/gtest.h>

#include <set>

#include "base/Encoding.h"
#include "client/net/Crypto.h"
#include "realm/game/PayloadCipher.h"

using namespace realm::game;

namespace {

std::string B64(const std::string& bytes) {
  return base::Base64Encode(bytes);
}

TEST(PayloadCipher, DecryptsWhatTheClientEncryptsForEveryPasswordShape) {
  struct Case {
    const char* name;
    std::string password;
  };
  // The lengths 32, 10 and 40 run the exact, padded and cut forms of the key. NotUtf8Bytes mixes
  // bytes UTF-8 never uses, a stray continuation byte and a sequence that breaks off, while
  // MultiByteUtf8 holds valid two- and three-byte characters.
  const std::vector<Case> cases = {
      {"ThirtyTwoAsciiBytes", B64("0123456789abcdefghijklmnopqrstuv")},
      {"TenBytesPadded", B64("0123456789")},
      {"FortyBytesCut", B64("0123456789abcdefghijklmnopqrstuvwxyz!@#$")},
      {"NotUtf8Bytes", B64(std::string("\xff\xfe\x80\x41\xe2\x82", 6))},
      {"MultiByteUtf8", B64("\xc3\xa9t\xc3\xa9 \xe2\x82\xac")},
      {"Empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto key = PayloadKey(c.password);
    ASSERT_TRUE(key);
    // Keys are compared before any decryption, so a difference in key making shows up apart from a
    // difference in the cipher.
    EXPECT_EQ(*key, velmora::Crypto::KeyFromPassword(c.password));
    const auto sealed = velmora::Crypto::Encrypt("token-\xc3\xa9-123", c.password);
    ASSERT_TRUE(sealed.salt && sealed.encryptedText);
    EXPECT_EQ(DecryptPayload(*sealed.salt, *sealed.encryptedText, c.password),
              std::optional<std::string>("token-\xc3\xa9-123"));
  }
}

TEST(PayloadCipher, RefusesAlteredOrForeignPayloads) {
  const std::string password = MakePayloadPassword();
  const auto sealed = velmora::Crypto::Encrypt("the-session-token", password);
  ASSERT_TRUE(sealed.salt && sealed.encryptedText);
  std::string flipped = *base::Base64Decode(*sealed.encryptedText);
  // Flips only the lowest bit of the last byte, so the length stays right and just the content
  // differs.
  flipped.back() = char(flipped.back() ^ 0x01);
  const std::string other = MakePayloadPassword();
  struct Case {
    const char* name;
    std::string salt, text, password;
  };
  // Each row changes one input and keeps the others valid, except that TruncatedCipher cuts the
  // already flipped bytes down to 15.
  const std::vector<Case> cases = {
      {"OtherPassword", *sealed.salt, *sealed.encryptedText, other},
      {"LastByteFlipped", *sealed.salt, B64(flipped), password},
      {"TruncatedCipher", *sealed.salt, B64(flipped.substr(0, 15)), password},
      {"EmptyCipher", *sealed.salt, "", password},
      {"ShortSalt", B64("short"), *sealed.encryptedText, password},
      {"SaltNotBase64", "***", *sealed.encryptedText, password},
      {"CipherNotBase64", *sealed.salt, "not base64!", password},
      {"PasswordNotBase64", *sealed.salt, *sealed.encryptedText, "%%%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plain = DecryptPayload(c.salt, c.text, c.password);
    // Two outcomes pass: no plaintext at all, or a plaintext other than the token. Callers
    // therefore cannot read a returned value as proof that the payload was unaltered.
    EXPECT_TRUE(!plain || *plain != "the-session-token");
  }
}

TEST(PayloadCipher, GeneratedPasswordsSurviveTheClientsRoundTrip) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string password = MakePayloadPassword();
    const auto bytes = base::Base64Decode(password);
    ASSERT_TRUE(bytes);
    // At exactly 32 bytes the key needs neither padding nor cutting, so the comparisons below can
    // demand the raw bytes unchanged.
    ASSERT_EQ(bytes->size(), 32u);
    const std::vector<unsigned char> raw(bytes->begin(), bytes->end());
    EXPECT_EQ(ThroughUtf8(raw), raw) << "the key is the password's own bytes";
    EXPECT_EQ(velmora::Crypto::KeyFromPassword(password), raw);
    seen.insert(password);
  }
  // A set ignores repeats, so 20 entries mean that no two generated passwords were equal.
  EXPECT_EQ(seen.size(), 20u);
  // Random bytes would not survive: most of them turn into the same replacement character.
  const std::vector<unsigned char> random = {0x80, 0x81, 0x82, 0xff, 0xfe, 0x90};
  // None of these six bytes can begin a UTF-8 character, so the round trip cannot hand them back
  // as they were.
  EXPECT_NE(ThroughUtf8(random), random);
}

}  // namespace
