/*
 * Issues session tokens and checks which account a token belongs to. Issue stores only the SHA-256
 * digest of a token, and Belongs hashes the token it is given the same way to find the row.
 */
#include "realm/game/Sessions.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "base/Log.h"
#include "realm/server/Encoding.h"
#include "realm/server/Statement.h"

namespace realm::game {

namespace {

std::string Digest(std::string_view token) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), d);
  return base::Hex(std::string_view(reinterpret_cast<const char*>(d), sizeof d));
}

}  // namespace

std::string Sessions::Issue(std::string_view accountId, std::int64_t now) {
  std::string token = RandomToken();
  // Registered before the database work, so the logger knows the token before anything later can
  // log it.
  base::log::RegisterSecret(token);
  // One row per account: a second Issue replaces the digest, so the earlier token stops matching.
  Statement q(db_,
              "INSERT INTO game_sessions(account_id, token_hash, created_at) VALUES(?, ?, ?) "
              "ON CONFLICT(account_id) DO UPDATE SET token_hash = excluded.token_hash, "
              "created_at = excluded.created_at");
  q.Bind(1, accountId).Bind(2, Digest(token)).Bind(3, now).Run();
  return token;
}

bool Sessions::Belongs(std::string_view token, std::string_view accountId) const {
  if (token.empty() || accountId.empty()) return false;
  Statement q(db_, "SELECT account_id FROM game_sessions WHERE token_hash = ?");
  if (!q.Bind(1, Digest(token)).Step()) return false;
  const std::string owner = q.Text(0);
  // CRYPTO_memcmp needs equal lengths, so sizes are compared first; its running time does not
  // depend on where the bytes differ.
  return owner.size() == accountId.size() &&
         CRYPTO_memcmp(owner.data(), accountId.data(), owner.size()) == 0;
}

}  // namespace realm::game
