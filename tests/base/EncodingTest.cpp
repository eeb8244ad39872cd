// The byte encodings every layer shares.
#include "base/Encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using base::HexCase;

TEST(EncodingTest, PercentEncodingKeepsUnreservedCharactersAndEncodesEveryOtherByte) {
  struct Case {
    std::string text;
    HexCase hex;
    // Writes a space as '+' instead of "%20".
    bool plus;
    std::string encoded;
  };
  // Encoding goes byte by byte, so the invalid UTF-8 byte FF is encoded like the others. The case
  // with a zero byte gives its length, as the literal alone would end before it.
  const Case cases[] = {
      {"aZ09-._~", HexCase::Upper, false, "aZ09-._~"},
      {"a b&c=d/e?", HexCase::Upper, false, "a%20b%26c%3Dd%2Fe%3F"},
      {"a b", HexCase::Upper, true, "a+b"},
      {"\xC3\xA9\xFF", HexCase::Upper, false, "%C3%A9%FF"},
      {"\xC3\xA9", HexCase::Lower, false, "%c3%a9"},
      {std::string("\0x", 2), HexCase::Upper, false, "%00x"},
      {"", HexCase::Upper, false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(base::PercentEncode(c.text, c.hex, c.plus), c.encoded);
}

TEST(EncodingTest, Base64RoundTripsEveryLengthInBothAlphabets) {
  std::string bytes;
  // Lengths 0 to 69 meet each remainder by three, and so no padding, two signs and one.
  for (int i = 0; i < 70; ++i) {
    const std::string standard = base::Base64Encode(bytes);
    EXPECT_EQ(standard.size() % 4, 0u);
    EXPECT_EQ(base::Base64Decode(standard), bytes) << i;
    const std::string url = base::Base64UrlEncode(bytes);
    EXPECT_EQ(url.find_first_of("+/="), std::string::npos) << url;
    EXPECT_EQ(base::Base64UrlDecode(url), bytes) << i;
    // The bytes start at 251, 32, 69 and do not repeat within 70 steps, since 37 is odd.
    bytes.push_back(static_cast<char>(i * 37 + 251));
  }
  // These three bytes split into the six-bit values 62, 63, 62, 63, the two places where the
  // alphabets differ.
  EXPECT_EQ(base::Base64Encode("\xFB\xFF\xBF"), "+/+/");
  EXPECT_EQ(base::Base64UrlEncode("\xFB\xFF\xBF"), "-_-_");
}

TEST(EncodingTest, MalformedBase64IsRefused) {
  // In turn: a length not divisible by four, data after padding, too much padding, the URL
  // alphabet, a foreign character and padding in front.
  for (const char* text : {"abc", "ab=c", "a===", "ab-_", "ab!d", "=abc"})
    EXPECT_FALSE(base::Base64Decode(text)) << text;
  EXPECT_EQ(base::Base64Decode(" TWFu\nTWE=\r\n"), "ManMa") << "spaces between are skipped";
  // The URL form takes only its canonical spelling: no padding, no other alphabet, no stray bits.
  for (const char* text : {"TWE=", "ab+/", "a", "TWF", "TWG"})
    EXPECT_FALSE(base::Base64UrlDecode(text)) << text;
  EXPECT_EQ(base::Base64UrlDecode("TWE"), "Ma");
}

TEST(EncodingTest, HexWritesTwoDigitsPerByteInTheAskedCase) {
  // 01 checks the leading zero, AB and FF that bytes above 7F are not widened as negative numbers.
  EXPECT_EQ(base::Hex("\x01\xAB\xFF"), "01abff");
  EXPECT_EQ(base::Hex("\x01\xAB\xFF", HexCase::Upper), "01ABFF");
  EXPECT_EQ(base::Hex(""), "");
}

}  // namespace
