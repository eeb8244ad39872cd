/*
 * Serves the account requests: it creates and finds accounts, opens and ends sessions, and handles
 * mailed codes. Register ties the protocol's names to the handlers. Sign-up and the sign-ins end
 * in Session, which stores the hash of a new refresh token; later requests present that token and
 * AccountOfRefreshToken leads from its hash back to the account. Verification and password reset
 * instead identify the account by a code that was mailed through the outbox. The handlers rely on
 * Refuse not returning, and those that make several related changes group them in one Transaction
 * that ends with Commit.
 */
#include "Accounts.h"

#include "base/Log.h"
#include "realm/cloud/Passwords.h"
#include "realm/server/Encoding.h"
#include "realm/server/IdTokens.h"

namespace realm::cloud {

namespace {

// The refusal text in CheckPassword spells this number out, so the two change together.
constexpr std::size_t kMinPasswordLength = 6;

}  // namespace

// The two test providers share one handler and differ only in its arguments: the body field, the
// credential prefix, the stored provider name and the mail domain. Their lambdas capture `this`,
// so the object must live as long as the routes can be called.
void Accounts::Register() {
  Route("signUp", &Accounts::SignUp);
  Route("signInWithPassword", &Accounts::SignInWithPassword);
  Route("verifyEmail", &Accounts::VerifyEmail);
  Route("sendPasswordReset", &Accounts::SendPasswordReset);
  Route("sendEmailVerification", &Accounts::SendEmailVerification);
  Route("resetPassword", &Accounts::ResetPassword);
  RouteFn("signInWithGameServices", [this](const Request& r) {
    return SignInWithTestProvider(r, "serverCode", "gs:", "gamesservices", "");
  });
  RouteFn("signInWithSocial", [this](const Request& r) {
    return SignInWithTestProvider(r, "accessToken", "sn:", "social", "social.test");
  });
  Route("lookup", &Accounts::Lookup);
  Route("signOut", &Accounts::SignOut);
  Route("token", &Accounts::RefreshIdToken);
}

// `where` is pasted into the SQL, so it must be fixed text, with request values passed as `a` and
// `b`. An empty `b` means that there is no second parameter and is not bound, so a clause with two
// placeholders needs a non-empty one. Only the first matching row is read.
std::optional<Account> Accounts::FindAccount(std::string_view where, std::string_view a,
                                             std::string_view b) {
  Statement q(db(), std::string(kAccountColumns) + std::string(where));
  q.Bind(1, a);
  if (!b.empty()) q.Bind(2, b);
  if (!q.Step()) return std::nullopt;
  return ReadAccount(q);
}

// The table receives only the SHA-256 of the refresh token; the token itself leaves in the answer
// and cannot be read back from the row. Each call adds a row, so an account can have several
// sessions at once. SignUp and SignInWithTestProvider call this inside their transaction, which
// keeps a new account and its first session together.
Response Accounts::Session(const Account& a) {
  std::string refresh = RandomToken();
  base::log::RegisterSecret(refresh);
  Statement(db(), "INSERT INTO refresh_tokens(token_hash, uid, created_at) VALUES(?, ?, ?)")
      .Bind(1, Sha256Hex(refresh))
      .Bind(2, a.uid)
      .Bind(3, Now())
      .Run();
  return SessionAnswer(a, refresh);
}

// Separate from Session because it writes no row: RefreshIdToken uses it to pair a new ID token
// with the refresh token the client already holds.
Response Accounts::SessionAnswer(const Account& a, const std::string& refresh) {
  std::string idToken = ctx.idTokens.Issue(a.uid, a.email, a.provider);
  base::log::RegisterSecret(idToken);
  return JsonAnswer([&](Writer& w) {
    w.StartObject();
    WriteUser(w, a);
    Str(w, "idToken", idToken);
    Str(w, "refreshToken", refresh);
    w.Key("expiresIn");
    w.Int64(IdTokens::kLifetimeSeconds);
    w.EndObject();
  });
}

// A session lasts as long as its row: SignOut and ResetPassword end it by deleting that row, after
// which the token gets the same 401 as one that never existed.
Account Accounts::AccountOfRefreshToken(const rapidjson::Document& doc) {
  std::string refresh = Secret(doc, "refreshToken");
  auto account = FindAccount("WHERE uid = (SELECT uid FROM refresh_tokens WHERE token_hash = ?)",
                             Sha256Hex(refresh));
  if (!account) {
    Refuse(401, "invalid_refresh_token", "The session has ended; sign in again.");
  }
  return *account;
}

// Counts code points, not bytes: "héllo" takes 6 bytes in UTF-8 but has 5 code points, so it is
// refused.
void Accounts::CheckPassword(const std::string& password) {
  if (CodePoints(password) < kMinPasswordLength) {
    Refuse(400, "weak_password", "The password must have at least 6 characters.");
  }
}

Response Accounts::SignUp(const Request& req) {
  auto doc = ParseObject(req);
  std::string email = Field(doc, "email");
  std::string password = Secret(doc, "password");
  if (!PlausibleEmail(email)) Refuse(400, "invalid_email", "The e-mail address is not valid.");
  CheckPassword(password);
  Account a{base::Hex(RandomBytes(14)),
            email,
            HashPassword(password, options.passwordIterations),
            "password",
            email.substr(0, email.find('@')),
            false,
            Now()};
  // Opened after the password has been hashed, so the deliberately slow hash does not lengthen the
  // transaction.
  Transaction tx(db());
  try {
    // The insert itself detects a taken address through the unique constraint, so no earlier query
    // is needed whose answer could be out of date by now. The address is also stored as
    // provider_subject.
    Statement(db(),
              "INSERT INTO accounts(uid, email, password_hash, provider, provider_subject, "
              "display_name, email_verified, created_at) VALUES(?, ?, ?, ?, ?, ?, 0, ?)")
        .Bind(1, a.uid)
        .Bind(2, a.email)
        .Bind(3, a.passwordHash)
        .Bind(4, a.provider)
        .Bind(5, a.email)
        .Bind(6, a.displayName)
        .Bind(7, a.createdAt)
        .Run();
  } catch (const std::exception& e) {
    // Only a uniqueness clash becomes a 409; other database errors pass on unchanged.
    if (!IsUniqueViolation(e)) throw;
    Refuse(409, "email_exists", "An account with this e-mail address exists already.");
  }
  // The verification mail goes out when the client asks for it (sendEmailVerification).
  Response answer = Session(a);
  tx.Commit();
  base::log::Info("Account {} created (e-mail sign-up).", a.uid);
  return answer;
}

void Accounts::MailVerification(const Account& a) {
  std::string code = codes_.NewCode(a.uid, "verify");
  outbox_.Mail(a.email, "verify-email", "Verify your e-mail address for Velmora",
               "Welcome to Velmora! Open this address to verify your e-mail address:\n" +
                   ctx.cloudURL + std::string(velmora::protocol::Cloud("verifyEmail").path) +
                   "?code=" + code + "\n");
}

// A new verification mail for the signed-in account, on the player's request.
Response Accounts::SendEmailVerification(const Request& req) {
  auto doc = ParseObject(req);
  Account a = AccountOfRefreshToken(doc);
  // Test-provider accounts are refused even when they have an address, since they are created as
  // already verified or without one.
  if (a.provider != "password" || a.email.empty())
    Refuse(400, "no_email", "This account has no e-mail address to verify.");
  if (a.emailVerified) Refuse(409, "already_verified", "The e-mail address is verified already.");
  Transaction tx(db());
  MailVerification(a);
  tx.Commit();
  return Response::Json(200, R"({"sent":true})");
}

Response Accounts::SignInWithPassword(const Request& req) {
  auto doc = ParseObject(req);
  std::string email = Field(doc, "email");
  std::string password = Secret(doc, "password");
  auto a = FindAccount("WHERE email = ? AND provider = 'password'", email);
  // An unknown address and a wrong password share one refusal. The order matters: `a` is
  // dereferenced only once it is known to hold an account.
  if (!a || !VerifyPassword(password, a->passwordHash)) {
    Refuse(400, "invalid_credentials", "The e-mail address or the password is wrong.");
  }
  return Session(*a);
}

Response Accounts::VerifyEmail(const Request& req) {
  // The code comes from the query string, not a JSON body, because the mailed address carries it
  // as "?code=".
  const std::string* code = req.Query("code");
  if (code == nullptr || code->empty()) Refuse(400, "missing_field", "The code is missing.");
  Transaction tx(db());
  // The kind must match the one MailVerification gave to NewCode. Taking the code and marking the
  // account share a transaction, so neither is committed without the other.
  std::string uid = codes_.TakeCode(*code, "verify");
  Statement(db(), "UPDATE accounts SET email_verified = 1 WHERE uid = ?").Bind(1, uid).Run();
  tx.Commit();
  return Response::Json(200, R"({"emailVerified":true})");
}

Response Accounts::SendPasswordReset(const Request& req) {
  auto doc = ParseObject(req);
  std::string email = Field(doc, "email");
  if (!PlausibleEmail(email)) Refuse(400, "invalid_email", "The e-mail address is not valid.");
  // The same answer whether or not the address has an account.
  if (auto a = FindAccount("WHERE email = ? AND provider = 'password'", email)) {
    Transaction tx(db());
    std::string code = codes_.NewCode(a->uid, "reset");
    outbox_.Mail(a->email, "password-reset", "Choose a new Velmora password",
                 "Someone asked to reset the password of this account. To choose a new one, send\n"
                 "POST " +
                     ctx.cloudURL + std::string(velmora::protocol::Cloud("resetPassword").path) +
                     " with the code:\n" + code + "\nIf it was not you, ignore this mail.\n");
    tx.Commit();
  }
  return Response::Json(200, R"({"sent":true})");
}

Response Accounts::ResetPassword(const Request& req) {
  auto doc = ParseObject(req);
  std::string code = Secret(doc, "code");
  std::string password = Secret(doc, "newPassword");
  // Checked before the code is taken, so a password that is too short leaves the code untouched
  // for another try.
  CheckPassword(password);
  Transaction tx(db());
  std::string uid = codes_.TakeCode(code, "reset");
  Statement(db(), "UPDATE accounts SET password_hash = ? WHERE uid = ?")
      .Bind(1, HashPassword(password, options.passwordIterations))
      .Bind(2, uid)
      .Run();
  // Sessions opened with the old password end.
  Statement(db(), "DELETE FROM refresh_tokens WHERE uid = ?").Bind(1, uid).Run();
  tx.Commit();
  return Response::Json(200, R"({"passwordReset":true})");
}

Response Accounts::SignInWithTestProvider(const Request& req, const char* field,
                                          std::string_view prefix, std::string_view provider,
                                          std::string_view emailDomain) {
  auto doc = ParseObject(req);
  std::string credential = Secret(doc, field);
  auto name = TestPlayer(credential, prefix);
  if (!name) {
    Refuse(400, "invalid_credential",
           std::string("This realm accepts only its test players: \"") + std::string(prefix) +
               "NAME\" with 1-32 letters, digits, '_', '-' or '.'.");
  }
  Transaction tx(db());
  auto a = FindAccount("WHERE provider = ? AND provider_subject = ?", provider, *name);
  if (!a) {
    a = Account{base::Hex(RandomBytes(14)),
                emailDomain.empty() ? "" : *name + "@" + std::string(emailDomain),
                "",
                std::string(provider),
                *name,
                !emailDomain.empty(),
                Now()};
    Statement ins(db(),
                  "INSERT INTO accounts(uid, email, provider, provider_subject, display_name, "
                  "email_verified, created_at) VALUES(?, ?, ?, ?, ?, ?, ?)");
    ins.Bind(1, a->uid);
    // A missing address is stored as NULL because NULLs do not clash in a unique column, while a
    // second empty text would. kAccountColumns turns it back into an empty string on reading.
    if (a->email.empty()) {
      ins.BindNull(2);
    } else {
      ins.Bind(2, a->email);
    }
    try {
      ins.Bind(3, provider)
          .Bind(4, *name)
          .Bind(5, *name)
          .Bind(6, std::int64_t{a->emailVerified})
          .Bind(7, a->createdAt)
          .Run();
    } catch (const std::exception& e) {
      if (!IsUniqueViolation(e)) throw;
      // Can happen for a new social player when an e-mail sign-up already holds the address built
      // from the name.
      Refuse(409, "email_exists", "An account with this e-mail address exists already.");
    }
    base::log::Info("Account {} created ({} test player).", a->uid, provider);
  }
  Response answer = Session(*a);
  tx.Commit();
  return answer;
}

// The refresh token is not replaced: the client gets back the one it sent, with a new ID token.
Response Accounts::RefreshIdToken(const Request& req) {
  auto doc = ParseObject(req);
  Account a = AccountOfRefreshToken(doc);
  return SessionAnswer(a, Field(doc, "refreshToken"));
}

Response Accounts::Lookup(const Request& req) {
  auto doc = ParseObject(req);
  Account a = AccountOfRefreshToken(doc);
  return JsonAnswer([&](Writer& w) {
    w.StartObject();
    WriteUser(w, a);
    w.EndObject();
  });
}

// Ends this one session and leaves the account's others open. A token with no row deletes nothing
// and gets the same answer, so signing out twice is no error.
Response Accounts::SignOut(const Request& req) {
  auto doc = ParseObject(req);
  Statement(db(), "DELETE FROM refresh_tokens WHERE token_hash = ?")
      .Bind(1, Sha256Hex(Secret(doc, "refreshToken")))
      .Run();
  return Response::Json(200, R"({"signedOut":true})");
}

}  // namespace realm::cloud
