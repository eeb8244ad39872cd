#include "realm/cloud/CloudModule.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <optional>

#include "base/Log.h"
#include "protocol/CloudRoutes.h"
#include "protocol/JsonReader.h"
#include "realm/cloud/Passwords.h"
#include "realm/cloud/PushDelivery.h"
#include "realm/cloud/StorePath.h"
#include "realm/server/Database.h"
#include "realm/server/Encoding.h"
#include "realm/server/SecretFile.h"
#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::cloud {

namespace fs = std::filesystem;
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

namespace {

constexpr std::int64_t kCodeLifetimeSeconds = 3 * 24 * 3600;
constexpr std::size_t kMinPasswordLength = 6;

const std::vector<std::string> kSchema = {
    R"(CREATE TABLE accounts(
         uid TEXT PRIMARY KEY,
         email TEXT COLLATE NOCASE UNIQUE,
         password_hash TEXT,
         provider TEXT NOT NULL,
         provider_subject TEXT NOT NULL,
         display_name TEXT NOT NULL,
         email_verified INTEGER NOT NULL DEFAULT 0,
         created_at INTEGER NOT NULL,
         UNIQUE(provider, provider_subject));
       CREATE TABLE refresh_tokens(
         token_hash TEXT PRIMARY KEY,
         uid TEXT NOT NULL REFERENCES accounts(uid),
         created_at INTEGER NOT NULL);
       CREATE TABLE email_codes(
         code_hash TEXT PRIMARY KEY,
         uid TEXT NOT NULL REFERENCES accounts(uid),
         kind TEXT NOT NULL,
         expires_at INTEGER NOT NULL);
       CREATE TABLE outbox(
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         recipient TEXT NOT NULL,
         kind TEXT NOT NULL,
         subject TEXT NOT NULL,
         body TEXT NOT NULL,
         created_at INTEGER NOT NULL);
       CREATE TABLE remote_config(key TEXT PRIMARY KEY, value TEXT NOT NULL);
       CREATE TABLE crash_reports(
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         received_at INTEGER NOT NULL,
         uid TEXT NOT NULL,
         report TEXT NOT NULL);
       CREATE TABLE analytics_events(
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         received_at INTEGER NOT NULL,
         name TEXT NOT NULL,
         event TEXT NOT NULL);
       CREATE TABLE push_registrations(
         token_hash TEXT PRIMARY KEY,
         uid TEXT NOT NULL,
         registered_at INTEGER NOT NULL);)",
};

// Answers that stop a handler early travel as this exception.
struct Refusal {
  Response response;
};

[[noreturn]] void Refuse(int status, std::string_view code, std::string_view message) {
  throw Refusal{Response::Error(status, code, message)};
}

rapidjson::Document ParseBody(const Request& request) {
  rapidjson::Document doc;
  std::string why;
  if (!velmora::ReadJson(request.body, doc, why))
    Refuse(400, "invalid_json", "The request body is not JSON: " + why + ".");
  return doc;
}

rapidjson::Document ParseObject(const Request& request) {
  rapidjson::Document doc = ParseBody(request);
  if (!doc.IsObject()) Refuse(400, "invalid_json", "The request body must be a JSON object.");
  return doc;
}

std::optional<std::string> OptionalField(const rapidjson::Value& doc, const char* key) {
  auto it = doc.FindMember(key);
  if (it == doc.MemberEnd() || !it->value.IsString()) return std::nullopt;
  return std::string(it->value.GetString(), it->value.GetStringLength());
}

std::string Field(const rapidjson::Value& doc, const char* key) {
  auto value = OptionalField(doc, key);
  if (!value || value->empty()) {
    Refuse(400, "missing_field", std::string("The field \"") + key + "\" (a text) is required.");
  }
  return *value;
}

std::string Secret(const rapidjson::Value& doc, const char* key) {
  std::string value = Field(doc, key);
  base::log::RegisterSecret(value);
  return value;
}

template <class F>
Response JsonAnswer(F&& write) {
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  write(w);
  return Response::Json(200, buffer.GetString());
}

void Str(Writer& w, const char* key, std::string_view value) {
  w.Key(key);
  w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

bool PlausibleEmail(std::string_view email) {
  auto at = email.find('@');
  if (email.size() > 254 || at == 0 || at == std::string_view::npos ||
      email.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  std::string_view domain = email.substr(at + 1);
  auto dot = domain.find('.');
  if (dot == 0 || dot == std::string_view::npos || domain.back() == '.') return false;
  for (unsigned char c : email) {
    if (c <= ' ' || c == 0x7F) return false;
  }
  return true;
}

// A test player's name in a game-services code "gs:NAME" or social token "sn:NAME".
std::optional<std::string> TestPlayer(std::string_view credential, std::string_view prefix) {
  if (!credential.starts_with(prefix)) return std::nullopt;
  std::string_view name = credential.substr(prefix.size());
  if (name.empty() || name.size() > 32) return std::nullopt;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return std::nullopt;
  }
  return std::string(name);
}

struct Account {
  std::string uid, email, passwordHash, provider, displayName;
  bool emailVerified = false;
  std::int64_t createdAt = 0;
};

constexpr const char* kAccountColumns =
    "SELECT uid, IFNULL(email, ''), IFNULL(password_hash, ''), provider, display_name, "
    "email_verified, created_at FROM accounts ";

Account ReadAccount(const Statement& q) {
  return Account{q.Text(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Int(5) != 0, q.Int(6)};
}

void WriteUser(Writer& w, const Account& a) {
  Str(w, "uid", a.uid);
  Str(w, "email", a.email);
  Str(w, "displayName", a.displayName);
  Str(w, "provider", a.provider);
  w.Key("emailVerified");
  w.Bool(a.emailVerified);
}

}  // namespace

struct CloudModule::Impl {
  Impl(RealmContext& context, CloudOptions options) : ctx(context), options(std::move(options)) {}

  RealmContext& ctx;
  CloudOptions options;
  fs::path storageDir;
  std::unique_ptr<PushDelivery> push;

  sqlite3* db() const { return ctx.db; }
  std::int64_t Now() const { return ctx.clock.NowSeconds(); }

  // --- accounts ------------------------------------------------------------------------------
  std::optional<Account> FindAccount(std::string_view where, std::string_view a,
                                     std::string_view b = {}) {
    Statement q(db(), std::string(kAccountColumns) + std::string(where));
    q.Bind(1, a);
    if (!b.empty()) q.Bind(2, b);
    if (!q.Step()) return std::nullopt;
    return ReadAccount(q);
  }

  Response Session(const Account& a) {
    std::string refresh = RandomToken();
    base::log::RegisterSecret(refresh);
    Statement(db(), "INSERT INTO refresh_tokens(token_hash, uid, created_at) VALUES(?, ?, ?)")
        .Bind(1, Sha256Hex(refresh))
        .Bind(2, a.uid)
        .Bind(3, Now())
        .Run();
    return SessionAnswer(a, refresh);
  }

  Response SessionAnswer(const Account& a, const std::string& refresh) {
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

  Account AccountOfRefreshToken(const rapidjson::Document& doc) {
    std::string refresh = Secret(doc, "refreshToken");
    auto account = FindAccount("WHERE uid = (SELECT uid FROM refresh_tokens WHERE token_hash = ?)",
                               Sha256Hex(refresh));
    if (!account) {
      Refuse(401, "invalid_refresh_token", "The session has ended; sign in again.");
    }
    return *account;
  }

  void Mail(std::string_view recipient, std::string_view kind, std::string_view subject,
            std::string_view body) {
    Statement(db(),
              "INSERT INTO outbox(recipient, kind, subject, body, created_at) "
              "VALUES(?, ?, ?, ?, ?)")
        .Bind(1, recipient)
        .Bind(2, kind)
        .Bind(3, subject)
        .Bind(4, body)
        .Bind(5, Now())
        .Run();
  }

  std::string NewCode(const std::string& uid, std::string_view kind) {
    std::string code = RandomToken();
    Statement(db(), "INSERT INTO email_codes(code_hash, uid, kind, expires_at) VALUES(?, ?, ?, ?)")
        .Bind(1, Sha256Hex(code))
        .Bind(2, uid)
        .Bind(3, kind)
        .Bind(4, Now() + kCodeLifetimeSeconds)
        .Run();
    return code;
  }

  // The account the code was made for; the code is used up.
  std::string TakeCode(const std::string& code, std::string_view kind) {
    Statement q(db(),
                "DELETE FROM email_codes WHERE code_hash = ? AND kind = ? AND expires_at > ? "
                "RETURNING uid");
    q.Bind(1, Sha256Hex(code)).Bind(2, kind).Bind(3, Now());
    if (!q.Step()) Refuse(400, "invalid_code", "The code is unknown, used or expired.");
    std::string uid = q.Text(0);
    q.Run();
    return uid;
  }

  static void CheckPassword(const std::string& password) {
    if (CodePoints(password) < kMinPasswordLength) {
      Refuse(400, "weak_password", "The password must have at least 6 characters.");
    }
  }

  Response SignUp(const Request& req) {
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
    Transaction tx(db());
    try {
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
      if (!IsUniqueViolation(e)) throw;
      Refuse(409, "email_exists", "An account with this e-mail address exists already.");
    }
    // The verification mail goes out when the client asks for it (sendEmailVerification).
    Response answer = Session(a);
    tx.Commit();
    base::log::Info("Account {} created (e-mail sign-up).", a.uid);
    return answer;
  }

  void MailVerification(const Account& a) {
    std::string code = NewCode(a.uid, "verify");
    Mail(a.email, "verify-email", "Verify your e-mail address for Velmora",
         "Welcome to Velmora! Open this address to verify your e-mail address:\n" + ctx.cloudURL +
             std::string(velmora::protocol::Cloud("verifyEmail").path) + "?code=" + code + "\n");
  }

  // A new verification mail for the signed-in account, on the player's request.
  Response SendEmailVerification(const Request& req) {
    auto doc = ParseObject(req);
    Account a = AccountOfRefreshToken(doc);
    if (a.provider != "password" || a.email.empty())
      Refuse(400, "no_email", "This account has no e-mail address to verify.");
    if (a.emailVerified) Refuse(409, "already_verified", "The e-mail address is verified already.");
    Transaction tx(db());
    MailVerification(a);
    tx.Commit();
    return Response::Json(200, R"({"sent":true})");
  }

  Response SignInWithPassword(const Request& req) {
    auto doc = ParseObject(req);
    std::string email = Field(doc, "email");
    std::string password = Secret(doc, "password");
    auto a = FindAccount("WHERE email = ? AND provider = 'password'", email);
    if (!a || !VerifyPassword(password, a->passwordHash)) {
      Refuse(400, "invalid_credentials", "The e-mail address or the password is wrong.");
    }
    return Session(*a);
  }

  Response VerifyEmail(const Request& req) {
    const std::string* code = req.Query("code");
    if (code == nullptr || code->empty()) Refuse(400, "missing_field", "The code is missing.");
    Transaction tx(db());
    std::string uid = TakeCode(*code, "verify");
    Statement(db(), "UPDATE accounts SET email_verified = 1 WHERE uid = ?").Bind(1, uid).Run();
    tx.Commit();
    return Response::Json(200, R"({"emailVerified":true})");
  }

  Response SendPasswordReset(const Request& req) {
    auto doc = ParseObject(req);
    std::string email = Field(doc, "email");
    if (!PlausibleEmail(email)) Refuse(400, "invalid_email", "The e-mail address is not valid.");
    // The same answer whether or not the address has an account.
    if (auto a = FindAccount("WHERE email = ? AND provider = 'password'", email)) {
      Transaction tx(db());
      std::string code = NewCode(a->uid, "reset");
      Mail(a->email, "password-reset", "Choose a new Velmora password",
           "Someone asked to reset the password of this account. To choose a new one, send\n"
           "POST " +
               ctx.cloudURL + std::string(velmora::protocol::Cloud("resetPassword").path) +
               " with the code:\n" + code + "\nIf it was not you, ignore this mail.\n");
      tx.Commit();
    }
    return Response::Json(200, R"({"sent":true})");
  }

  Response ResetPassword(const Request& req) {
    auto doc = ParseObject(req);
    std::string code = Secret(doc, "code");
    std::string password = Secret(doc, "newPassword");
    CheckPassword(password);
    Transaction tx(db());
    std::string uid = TakeCode(code, "reset");
    Statement(db(), "UPDATE accounts SET password_hash = ? WHERE uid = ?")
        .Bind(1, HashPassword(password, options.passwordIterations))
        .Bind(2, uid)
        .Run();
    // Sessions opened with the old password end.
    Statement(db(), "DELETE FROM refresh_tokens WHERE uid = ?").Bind(1, uid).Run();
    tx.Commit();
    return Response::Json(200, R"({"passwordReset":true})");
  }

  Response SignInWithTestProvider(const Request& req, const char* field, std::string_view prefix,
                                  std::string_view provider, std::string_view emailDomain) {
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
        Refuse(409, "email_exists", "An account with this e-mail address exists already.");
      }
      base::log::Info("Account {} created ({} test player).", a->uid, provider);
    }
    Response answer = Session(*a);
    tx.Commit();
    return answer;
  }

  Response RefreshIdToken(const Request& req) {
    auto doc = ParseObject(req);
    Account a = AccountOfRefreshToken(doc);
    return SessionAnswer(a, Field(doc, "refreshToken"));
  }

  Response Lookup(const Request& req) {
    auto doc = ParseObject(req);
    Account a = AccountOfRefreshToken(doc);
    return JsonAnswer([&](Writer& w) {
      w.StartObject();
      WriteUser(w, a);
      w.EndObject();
    });
  }

  Response SignOut(const Request& req) {
    auto doc = ParseObject(req);
    Statement(db(), "DELETE FROM refresh_tokens WHERE token_hash = ?")
        .Bind(1, Sha256Hex(Secret(doc, "refreshToken")))
        .Run();
    return Response::Json(200, R"({"signedOut":true})");
  }

  // --- remote values -------------------------------------------------------------------------
  void SeedRemoteConfig() {
    Statement ins(db(), "INSERT OR IGNORE INTO remote_config(key, value) VALUES(?, ?)");
    ins.Bind(1, "pass").Bind(2, base::Base64Encode(RandomBytes(32))).Run();
    ins.Reset();
    ins.Bind(1, "AdsCount").Bind(2, "5").Run();
    Statement q(db(), "SELECT value FROM remote_config WHERE key = 'pass'");
    if (q.Step()) base::log::RegisterSecret(q.Text(0));
  }

  Response RemoteConfig(const Request&) {
    return JsonAnswer([&](Writer& w) {
      w.StartObject();
      w.Key("entries");
      w.StartObject();
      Statement q(db(), "SELECT key, value FROM remote_config ORDER BY key");
      while (q.Step()) Str(w, q.Text(0).c_str(), q.Text(1));
      w.EndObject();
      w.Key("fetchedAt");
      w.Int64(Now());
      w.EndObject();
    });
  }

  static void CheckRemoteValue(const std::string& key, const std::string& value) {
    if (key == "AdsCount") {
      std::int32_t n = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (ec != std::errc() || end != value.data() + value.size() || n < 1) {
        Refuse(400, "invalid_value", "AdsCount must be a whole number from 1 to 2147483647.");
      }
    }
    if (key == "pass") {
      std::string url = value;
      while (!url.empty() && url.back() == '=') url.pop_back();
      for (char& c : url) c = c == '+' ? '-' : c == '/' ? '_' : c;
      if (!base::Base64UrlDecode(url) || url.find_first_of("-_") != std::string::npos) {
        Refuse(400, "invalid_value", "pass must be Base64 text (standard alphabet).");
      }
    }
  }

  Response SetRemote(const Request& req) {
    auto doc = ParseObject(req);
    std::string key = Field(doc, "key");
    auto value = OptionalField(doc, "value");
    if (!value) Refuse(400, "missing_field", "The field \"value\" (a text) is required.");
    CheckRemoteValue(key, *value);
    if (key == "pass") base::log::RegisterSecret(*value);
    Statement(db(),
              "INSERT INTO remote_config(key, value) VALUES(?, ?) "
              "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .Bind(1, key)
        .Bind(2, *value)
        .Run();
    base::log::Info("Remote value {} changed.", key);
    return Response::Json(200, R"({"updated":true})");
  }

  // --- file store ----------------------------------------------------------------------------
  fs::path StoreFile(const Request& req) {
    const std::string* path = req.Query("path");
    if (path == nullptr || path->empty()) Refuse(400, "missing_field", "The path is missing.");
    auto file = ResolveStorePath(storageDir, *path);
    if (!file) Refuse(400, "invalid_path", "The path is not a plain path inside the bucket.");
    std::error_code ec;
    if (fs::is_regular_file(*file, ec)) return *file;
    if (!options.bundleDir.empty()) {
      if (auto built = ResolveStorePath(options.bundleDir, *path);
          built && fs::is_regular_file(*built, ec)) {
        return *built;
      }
    }
    Refuse(404, "object_not_found", "No object at " + *path);
  }

  Response DownloadUrl(const Request& req) {
    StoreFile(req);
    std::string url = ctx.cloudURL + std::string(velmora::protocol::Cloud("object").path) +
                      "?path=" + base::PercentEncode(*req.Query("path"));
    return JsonAnswer([&](Writer& w) {
      w.StartObject();
      Str(w, "url", url);
      w.EndObject();
    });
  }

  Response Object(const Request& req) {
    Response r;
    r.contentType = "application/octet-stream";
    r.file = StoreFile(req);
    return r;
  }

  // --- ingestion -----------------------------------------------------------------------------
  // The body is one JSON object or an array of them; each is kept as sent.
  template <class Store>
  Response Ingest(const Request& req, Store&& store) {
    rapidjson::Document doc = ParseBody(req);
    if (!(doc.IsObject() || doc.IsArray())) {
      Refuse(400, "invalid_json", "The body must be a JSON object or an array of objects.");
    }
    std::vector<const rapidjson::Value*> items;
    if (doc.IsObject()) {
      items.push_back(&doc);
    } else {
      for (const auto& v : doc.GetArray()) {
        if (!v.IsObject()) Refuse(400, "invalid_json", "Every entry must be a JSON object.");
        items.push_back(&v);
      }
    }
    Transaction tx(db());
    for (const rapidjson::Value* item : items) {
      rapidjson::StringBuffer buffer;
      Writer w(buffer);
      item->Accept(w);
      store(*item, std::string(buffer.GetString()));
    }
    tx.Commit();
    return Response::Json(200, "{\"stored\":" + std::to_string(items.size()) + "}");
  }

  Response CrashLog(const Request& req) {
    return Ingest(req, [&](const rapidjson::Value& item, const std::string& text) {
      Statement(db(), "INSERT INTO crash_reports(received_at, uid, report) VALUES(?, ?, ?)")
          .Bind(1, Now())
          .Bind(2, OptionalField(item, "userId").value_or(""))
          .Bind(3, text)
          .Run();
    });
  }

  Response Analytics(const Request& req) {
    return Ingest(req, [&](const rapidjson::Value& item, const std::string& text) {
      std::string name = Field(item, "name");
      Statement(db(), "INSERT INTO analytics_events(received_at, name, event) VALUES(?, ?, ?)")
          .Bind(1, Now())
          .Bind(2, name)
          .Bind(3, text)
          .Run();
    });
  }

  Response PushRegister(const Request& req) {
    auto doc = ParseObject(req);
    std::string token = RandomToken();
    Statement(db(),
              "INSERT INTO push_registrations(token_hash, uid, registered_at) VALUES(?, ?, ?)")
        .Bind(1, Sha256Hex(token))
        .Bind(2, OptionalField(doc, "uid").value_or(""))
        .Bind(3, Now())
        .Run();
    return JsonAnswer([&](Writer& w) {
      w.StartObject();
      Str(w, "token", token);
      w.EndObject();
    });
  }

  // --- admin ---------------------------------------------------------------------------------
  Response Accounts(const Request&) {
    return JsonAnswer([&](Writer& w) {
      w.StartArray();
      Statement q(db(), std::string(kAccountColumns) + "ORDER BY created_at, uid");
      while (q.Step()) {
        Account a = ReadAccount(q);
        w.StartObject();
        WriteUser(w, a);
        w.Key("createdAt");
        w.Int64(a.createdAt);
        w.EndObject();
      }
      w.EndArray();
    });
  }

  Response Outbox(const Request&) {
    return JsonAnswer([&](Writer& w) {
      w.StartArray();
      Statement q(db(),
                  "SELECT id, recipient, kind, subject, body, created_at FROM outbox ORDER BY id");
      while (q.Step()) {
        w.StartObject();
        w.Key("id");
        w.Int64(q.Int(0));
        Str(w, "to", q.Text(1));
        Str(w, "kind", q.Text(2));
        Str(w, "subject", q.Text(3));
        Str(w, "body", q.Text(4));
        w.Key("createdAt");
        w.Int64(q.Int(5));
        w.EndObject();
      }
      w.EndArray();
    });
  }

  // Registers the handler at the method and path the cloud route table gives that name.
  void Route(std::string_view name, Response (Impl::*handler)(const Request&)) {
    RouteFn(name, [this, handler](const Request& req) { return (this->*handler)(req); });
  }

  template <class F>
  void RouteFn(std::string_view name, F f) {
    const velmora::protocol::CloudRoute& route = velmora::protocol::Cloud(name);
    ctx.router.Add(velmora::protocol::MethodName(route.method), std::string(route.path),
                   [f = std::move(f)](const Request& req) {
                     try {
                       return f(req);
                     } catch (Refusal& r) {
                       return std::move(r.response);
                     }
                   });
  }

  void RegisterRoutes() {
    Route("signUp", &Impl::SignUp);
    Route("signInWithPassword", &Impl::SignInWithPassword);
    Route("verifyEmail", &Impl::VerifyEmail);
    Route("sendPasswordReset", &Impl::SendPasswordReset);
    Route("sendEmailVerification", &Impl::SendEmailVerification);
    Route("resetPassword", &Impl::ResetPassword);
    RouteFn("signInWithGameServices", [this](const Request& r) {
      return SignInWithTestProvider(r, "serverCode", "gs:", "gamesservices", "");
    });
    RouteFn("signInWithSocial", [this](const Request& r) {
      return SignInWithTestProvider(r, "accessToken", "sn:", "social", "social.test");
    });
    Route("lookup", &Impl::Lookup);
    Route("signOut", &Impl::SignOut);
    Route("token", &Impl::RefreshIdToken);
    Route("remoteConfig", &Impl::RemoteConfig);
    Route("downloadUrl", &Impl::DownloadUrl);
    Route("object", &Impl::Object);
    Route("crashlog", &Impl::CrashLog);
    Route("analytics", &Impl::Analytics);
    Route("pushRegister", &Impl::PushRegister);
    Route("adminAccounts", &Impl::Accounts);
    Route("adminOutbox", &Impl::Outbox);
    Route("adminRemoteConfig", &Impl::SetRemote);
  }
};

CloudModule::CloudModule(RealmContext& context, CloudOptions options)
    : impl_(std::make_unique<Impl>(context, std::move(options))) {
  Impl& s = *impl_;
  s.storageDir = s.options.storageDir.empty() ? context.dataDir / "storage" : s.options.storageDir;
  fs::create_directories(s.storageDir);
  Migrate(context.db, "cloud", kSchema);
  s.SeedRemoteConfig();
  s.RegisterRoutes();
  s.push = std::make_unique<PushDelivery>(context);
}

CloudModule::~CloudModule() = default;

const fs::path& CloudModule::storageDir() const {
  return impl_->storageDir;
}

}  // namespace realm::cloud
