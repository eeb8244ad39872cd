/*
 * Issues and redeems one-use codes, storing only their SHA-256 hashes; the plain code leaves as
 * NewCode's return value, for the caller to pass on.
 */
#include "Codes.h"

#include "realm/server/Encoding.h"

namespace realm::cloud {

namespace {

constexpr std::int64_t kCodeLifetimeSeconds = 3 * 24 * 3600;

}  // namespace

std::string Codes::NewCode(const std::string& uid, std::string_view kind) {
  std::string code = RandomToken();
  Statement(db(), "INSERT INTO email_codes(code_hash, uid, kind, expires_at) VALUES(?, ?, ?, ?)")
      .Bind(1, Sha256Hex(code))
      .Bind(2, uid)
      .Bind(3, kind)
      .Bind(4, Now() + kCodeLifetimeSeconds)
      .Run();
  return code;
}

std::string Codes::TakeCode(const std::string& code, std::string_view kind) {
  // One DELETE both checks and uses up the code, so it can't be redeemed twice. A wrong kind
  // deletes nothing, and a code is already refused in the second it expires.
  Statement q(db(),
              "DELETE FROM email_codes WHERE code_hash = ? AND kind = ? AND expires_at > ? "
              "RETURNING uid");
  q.Bind(1, Sha256Hex(code)).Bind(2, kind).Bind(3, Now());
  if (!q.Step()) Refuse(400, "invalid_code", "The code is unknown, used or expired.");
  std::string uid = q.Text(0);
  q.Run();
  return uid;
}

}  // namespace realm::cloud
