/*
 * Converts bytes to and from text spellings, and repairs ill-formed UTF-8. Both Base64 encoders
 * share one routine that takes the alphabet and the padding choice, while the two decoders are
 * separate because they accept different input: one works on whole groups of four, the other on a
 * running store of bits. Nothing is kept between calls.
 */
#include "base/Encoding.h"

#include <cstdint>
#include <iterator>

namespace base {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

const char* Digits(HexCase hex) {
  return hex == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The 6-bit value of a character of the alphabet whose last two characters are `c62` and `c63`.
int SextetOf(char c, char c62, char c63) {
  // Capitals take 0 to 25, small letters 26 to 51 and digits 52 to 61, the order of the tables
  // above; -1 marks a character outside the alphabet.
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == c62) return 62;
  if (c == c63) return 63;
  return -1;
}

std::string Encode(std::string_view bytes, const char* alphabet, bool pad) {
  std::string out;
  // Rounds up to whole groups: 4 bytes reserve 8 characters, which is enough with or without
  // padding.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const auto byte = [&](std::size_t k) {
      return std::uint32_t(std::uint8_t(bytes[i + k]));
    };
    // Packs up to three bytes into 24 bits, with zeros for absent ones. A lone "M" (0x4D) gives
    // 0x4D0000, whose first two sextets are 19 and 16, so the result is "TQ==" padded or "TQ"
    // unpadded.
    const std::uint32_t bits =
        (byte(0) << 16) | (left > 1 ? byte(1) << 8 : 0) | (left > 2 ? byte(2) : 0);
    out.push_back(alphabet[(bits >> 18) & 63]);
    out.push_back(alphabet[(bits >> 12) & 63]);
    if (left > 1) {
      out.push_back(alphabet[(bits >> 6) & 63]);
    } else if (pad) {
      out.push_back('=');
    }
    if (left > 2) {
      out.push_back(alphabet[bits & 63]);
    } else if (pad) {
      out.push_back('=');
    }
  }
  return out;
}

constexpr unsigned char kReplacement[] = {0xEF, 0xBF, 0xBD};  // U+FFFD in UTF-8

// Bytes that may follow the lead byte `lead` as the second byte of a well-formed sequence.
bool SecondByteFits(unsigned char lead, unsigned char next) {
  // The narrower ranges shut out overlong forms (after E0 and F0), surrogates (after ED) and code
  // points above U+10FFFF (after F4).
  if (lead == 0xE0) return next >= 0xA0 && next <= 0xBF;
  if (lead == 0xED) return next >= 0x80 && next <= 0x9F;
  if (lead == 0xF0) return next >= 0x90 && next <= 0xBF;
  if (lead == 0xF4) return next >= 0x80 && next <= 0x8F;
  return next >= 0x80 && next <= 0xBF;
}

// Length of the sequence a lead byte starts, or 0 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char lead) {
  // 80 to BF only continue a sequence, C0 and C1 could only start overlong forms, and F5 upwards
  // would pass U+10FFFF.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::string PercentEncode(std::string_view text, HexCase hex, bool spaceAsPlus) {
  const char* digits = Digits(hex);
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // char may be signed; without the cast a byte such as 0xE9 could give a negative index into
    // the digits instead of "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out.push_back(ch);
    } else if (c == ' ' && spaceAsPlus) {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 0x0F]);
    }
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  return Encode(bytes, kAlphabet, true);
}

std::string Base64UrlEncode(std::string_view bytes) {
  return Encode(bytes, kUrlAlphabet, false);
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (const char c : text)
    if (!IsSpace(c)) compact.push_back(c);
  if (compact.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(compact.size() / 4 * 3);
  for (std::size_t i = 0; i < compact.size(); i += 4) {
    const bool last = i + 4 == compact.size();
    int padding = 0;
    std::uint32_t bits = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = compact[i + j];
      int value = 0;
      // "=" counts only as the third or fourth character of the last group. Once one is seen, the
      // next branch refuses anything but another "=", so "TQ=A" fails. Padding adds six zero bits,
      // which keeps the shifts below the same for every group.
      if (c == '=' && last && j >= 2) {
        ++padding;
      } else if (padding > 0 || (value = SextetOf(c, '+', '/')) < 0) {
        return std::nullopt;
      }
      bits = (bits << 6) | std::uint32_t(value);
    }
    out.push_back(static_cast<char>(bits >> 16));
    if (padding < 2) out.push_back(static_cast<char>(bits >> 8));
    if (padding < 1) out.push_back(static_cast<char>(bits));
  }
  return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
  // One character left over carries 6 bits, too few for a byte; two left over give one byte and
  // three give two.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int held = 0;  // bits waiting in `bits`
  for (const char c : text) {
    const int value = SextetOf(c, '-', '_');
    if (value < 0) return std::nullopt;  // padding, "+", "/" and anything else
    // Bits already written out are not cleared: they move up and fall off the top of the unsigned
    // value, and the mask below hides them. For "TQ", 19 and 16 make 1232 with 12 bits held; 1232
    // >> 4 is 77, "M", and the 4 bits left are zero. "TR" would leave a 1 there and be refused.
    bits = (bits << 6) | std::uint32_t(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<char>((bits >> held) & 0xFF));
    }
  }
  // Only the canonical spelling decodes: unused low bits in the last character would otherwise
  // let several texts stand for one value (a changed signature character that still verifies).
  if ((bits & ((1u << held) - 1)) != 0) return std::nullopt;
  return out;
}

std::string Hex(std::string_view bytes, HexCase hex) {
  const char* digits = Digits(hex);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::vector<unsigned char> ThroughUtf8(const std::vector<unsigned char>& bytes) {
  std::vector<unsigned char> out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = bytes[i];
    const std::size_t length = SequenceLength(lead);
    // Counts the leading bytes that fit the sequence; it stops short at a wrong byte or at the end
    // of the input.
    std::size_t good = length == 0 ? 0 : 1;
    while (good > 0 && good < length && i + good < bytes.size()) {
      const unsigned char next = bytes[i + good];
      const bool fits = good == 1 ? SecondByteFits(lead, next) : (next >= 0x80 && next <= 0xBF);
      if (!fits) break;
      ++good;
    }
    if (length != 0 && good == length) {
      out.insert(out.end(), bytes.begin() + std::ptrdiff_t(i),
                 bytes.begin() + std::ptrdiff_t(i + length));
      i += length;
    } else {
      out.insert(out.end(), std::begin(kReplacement), std::end(kReplacement));
      // Skips just the part that was replaced, so the byte that broke the sequence is read again
      // as a possible lead: E2 82 41 becomes EF BF BD 41. A byte that cannot start a sequence is
      // skipped alone, so the loop always moves on.
      i += good == 0 ? 1 : good;
    }
  }
  return out;
}

}  // namespace base
