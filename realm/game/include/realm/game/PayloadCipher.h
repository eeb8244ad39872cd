#pragma once
// The realm's side of the payloads that prove a session (chest, reward and premium requests):
// AES-256-CBC with PKCS#7 padding, the initialisation vector travelling as `salt`.
//
// The key is made from the Base64 payload password exactly as the game client makes it: the
// decoded bytes are read as UTF-8 text (each ill-formed part becomes U+FFFD) and written back as
// UTF-8, then cut or zero-padded to 32 bytes. A password of random bytes therefore loses most of
// its strength on the way; MakePayloadPassword gives one that survives the round trip whole.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace realm::game {

// The 32-byte key of a Base64 password, or nothing when the text is not Base64.
std::optional<std::vector<unsigned char>> PayloadKey(std::string_view password);

// The plain text of a payload, or nothing when the salt is not a Base64 16-byte vector, the
// cipher text is not Base64 or does not decrypt under the key (bad padding), or the password is
// not Base64.
std::optional<std::string> DecryptPayload(std::string_view salt, std::string_view cipherText,
                                          std::string_view password);

// Base64 of 32 random printable ASCII characters (letters and digits, about 190 bits): valid
// UTF-8, so the client's key is those 32 bytes unchanged.
std::string MakePayloadPassword();

// The bytes read as UTF-8 text and written back (ill-formed parts become U+FFFD).
std::vector<unsigned char> ThroughUtf8(const std::vector<unsigned char>& bytes);

}  // namespace realm::game
