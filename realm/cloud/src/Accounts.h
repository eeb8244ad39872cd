#pragma once
// Accounts and their sessions: e-mail sign-up and sign-in, verification and password reset by a
// mailed code, the test players of the game-services and social-network providers, ID tokens,
// refresh tokens, lookup and sign-out.
#include "CloudService.h"
#include "Codes.h"
#include "Outbox.h"

namespace realm::cloud {

struct Account {
  std::string uid, email, passwordHash, provider, displayName;
  bool emailVerified = false;
  std::int64_t createdAt = 0;
};

inline constexpr const char* kAccountColumns =
    "SELECT uid, COALESCE(email, ''), COALESCE(password_hash, ''), provider, display_name, "
    "email_verified, created_at FROM accounts ";

inline Account ReadAccount(const Statement& q) {
  return Account{q.Text(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Int(5) != 0, q.Int(6)};
}

inline void WriteUser(Writer& w, const Account& a) {
  Str(w, "uid", a.uid);
  Str(w, "email", a.email);
  Str(w, "displayName", a.displayName);
  Str(w, "provider", a.provider);
  w.Key("emailVerified");
  w.Bool(a.emailVerified);
}

class Accounts : public CloudService {
 public:
  Accounts(CloudState& state, Codes& codes, Outbox& outbox)
      : CloudService(state), codes_(codes), outbox_(outbox) {}
  void Register() override;

  // The account a query of kAccountColumns + `where` finds with its one or two parameters.
  std::optional<Account> FindAccount(std::string_view where, std::string_view a,
                                     std::string_view b = {});

 private:
  Response Session(const Account& a);
  Response SessionAnswer(const Account& a, const std::string& refresh);
  Account AccountOfRefreshToken(const rapidjson::Document& doc);
  static void CheckPassword(const std::string& password);
  Response SignUp(const Request& req);
  void MailVerification(const Account& a);
  Response SendEmailVerification(const Request& req);
  Response SignInWithPassword(const Request& req);
  Response VerifyEmail(const Request& req);
  Response SendPasswordReset(const Request& req);
  Response ResetPassword(const Request& req);
  Response SignInWithTestProvider(const Request& req, const char* field, std::string_view prefix,
                                  std::string_view provider, std::string_view emailDomain);
  Response RefreshIdToken(const Request& req);
  Response Lookup(const Request& req);
  Response SignOut(const Request& req);

  Codes& codes_;
  Outbox& outbox_;
};

}  // namespace realm::cloud
