#pragma once
// Cloud ID tokens: compact JWTs signed with RS256 by the realm's own key pair (kept in the data
// directory, created on first start). The cloud issues them; the game server verifies them.
// Thread: Issue and Verify may be called from any thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace realm {

class Clock;

struct IdTokenClaims {
  std::string uid;
  std::string email;
  std::string issuer;
  std::string audience;
  std::int64_t issuedAt = 0;   // Unix seconds
  std::int64_t expiresAt = 0;  // Unix seconds
  std::string provider;        // "password", "gamesservices", "social"
};

class IdTokens {
 public:
  static constexpr const char* kIssuer = "velmora-realm";
  static constexpr const char* kAudience = "velmora";
  static constexpr std::int64_t kLifetimeSeconds = 3600;

  // Loads data-dir/idtoken-key.pem, or creates it (RSA 2048, file mode 0600).
  // Throws std::runtime_error with the path when the key cannot be read or written.
  IdTokens(const std::filesystem::path& dataDir, const Clock& clock);
  ~IdTokens();
  IdTokens(const IdTokens&) = delete;
  IdTokens& operator=(const IdTokens&) = delete;

  // A token for uid valid for one hour from now; issuer and audience are the realm's.
  std::string Issue(std::string_view uid, std::string_view email, std::string_view provider) const;

  // The claims when the signature is the realm's, the header says RS256, the issuer and
  // audience are the realm's and now lies in [issuedAt - 60 s, expiresAt). Otherwise nothing.
  std::optional<IdTokenClaims> Verify(std::string_view jwt) const;

 private:
  struct Key;
  std::unique_ptr<Key> key_;
  const Clock& clock_;
};

}  // namespace realm
