#pragma once
// Byte encodings shared by every layer: percent-encoding of address parts, Base64 in its
// standard and URL alphabets, and hex. Pure functions; callable from any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class HexCase { Upper, Lower };

// RFC 3986 percent-encoding of the bytes: letters, digits and "-._~" stay as they are, every other
// byte becomes "%XY" (upper-case hex unless asked otherwise); with `spaceAsPlus` a space becomes
// "+" as in HTML forms.
std::string PercentEncode(std::string_view text, HexCase hex = HexCase::Upper,
                          bool spaceAsPlus = false);

// Standard alphabet ("+/"), padded with "=".
std::string Base64Encode(std::string_view bytes);
// The standard alphabet with its padding; spaces and line breaks between characters are skipped.
// None for any other character, a length that is not a multiple of 4 or misplaced padding.
std::optional<std::string> Base64Decode(std::string_view text);
// URL alphabet ("-_"), unpadded.
std::string Base64UrlEncode(std::string_view bytes);
// The URL alphabet without padding, canonical spelling only: unused low bits in the last
// character must be zero, so that no two texts decode to the same bytes.
std::optional<std::string> Base64UrlDecode(std::string_view text);

std::string Hex(std::string_view bytes, HexCase hex = HexCase::Lower);

// The bytes read as UTF-8 text and written back: well-formed sequences stay, each maximal
// ill-formed part becomes one U+FFFD (EF BF BD). The payload key goes through this round trip on
// both sides of the wire.
std::vector<unsigned char> ThroughUtf8(const std::vector<unsigned char>& bytes);

}  // namespace base
