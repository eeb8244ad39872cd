// velmora-realm admin: talks to the running realm found through data-dir/realm.json with the
// key in data-dir/admin.key; reading commands fall back to the database when it is not running.
#include <curl/curl.h>
#include <fmt/format.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <ctime>
#include <iostream>
#include <optional>

#include "RealmProcess.h"
#include "realm/server/Database.h"
#include "realm/server/SecretFile.h"
#include "realm/server/Statement.h"

namespace realm {

namespace fs = std::filesystem;

namespace {

// The status stays 0 if no HTTP response arrived.
struct Answer {
  long status = 0;
  std::string body;
};

// The two addresses belong to the realm's two servers. Admin paths are appended directly, so
// neither may end in a slash.
struct Realm {
  std::string serverURL, cloudURL, adminKey;
  fs::path caFile;  // the realm's own certificate when it serves TLS
};

// The key file ends in a newline, which must not get into the X-Admin-Key header. The cast matters
// because isspace is undefined for negative char values.
std::string Trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

// Returns nullopt when there is no address file, which is the normal state of a stopped realm, and
// throws when the file exists but cannot be used. A realm that was killed leaves its file behind,
// so a result here does not prove that it is running; Call finds that out.
std::optional<Realm> FindRealm(const fs::path& dataDir) {
  if (!fs::exists(dataDir / "realm.json")) return std::nullopt;
  rapidjson::Document d;
  std::string text = ReadFile(dataDir / "realm.json");
  d.Parse(text.data(), text.size());
  if (d.HasParseError() || !d.IsObject() || !d.HasMember("serverURL") ||
      !d["serverURL"].IsString() || !d.HasMember("cloudURL") || !d["cloudURL"].IsString()) {
    throw std::runtime_error((dataDir / "realm.json").string() + " is not a realm's address file");
  }
  // The certificate path is filled in even if the realm serves plain HTTP; Call uses it only for
  // https addresses.
  return Realm{d["serverURL"].GetString(), d["cloudURL"].GetString(),
               Trimmed(ReadFile(dataDir / "admin.key")), dataDir / "tls-cert.pem"};
}

// libcurl may deliver a body in several pieces, none of them null-terminated, so each is appended
// by length. Returning any other number than the one received would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// nullopt when the realm cannot be reached.
std::optional<Answer> Call(const Realm& realm, const std::string& url, const std::string* body) {
  // A new handle is used for each request. curl_global_init must have run before, which RunAdmin
  // sees to.
  CURL* curl = curl_easy_init();
  if (curl == nullptr) throw std::runtime_error("libcurl failed to start");
  Answer answer;
  std::string keyHeader = "X-Admin-Key: " + realm.adminKey;
  curl_slist* headers = curl_slist_append(nullptr, keyHeader.c_str());
  headers = curl_slist_append(headers, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  // Matches the void* that Collect casts back to std::string, so it has to be the address of the
  // string itself.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  // The realm listens on this machine, so proxy settings from the environment must not divert the
  // request.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  // The realm's certificate is its own and unknown to the system's store. Naming it as the
  // authority lets the usual verification stay on.
  if (url.starts_with("https:")) curl_easy_setopt(curl, CURLOPT_CAINFO, realm.caFile.c_str());
  // A null body makes a GET, any other a POST, even an empty one, as restart-notice sends.
  if (body != nullptr) {
    // libcurl keeps only the pointer, so the string must live until the transfer is done. The
    // explicit size keeps it from measuring the text itself.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
  }
  CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  // Freed only after the transfer, because libcurl reads the list during it, and before the
  // returns and the throw below, so no path leaks it.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // Only a failed connection means that the realm is not there. Other failures, such as the
  // 30-second timeout, throw: the realm may have acted on the request, so they must not be
  // reported as not running.
  if (rc == CURLE_COULDNT_CONNECT) return std::nullopt;
  if (rc != CURLE_OK)
    throw std::runtime_error(std::string("request failed: ") + curl_easy_strerror(rc));
  return answer;
}

// Gives back the parsed body of a 200 answer and throws for everything else. Parsing comes first,
// so a refusal whose body is not JSON is reported as unreadable, without its status.
rapidjson::Document ParseAnswer(const Answer& a) {
  rapidjson::Document d;
  d.Parse(a.body.data(), a.body.size());
  if (d.HasParseError()) throw std::runtime_error("the realm answered something unreadable");
  if (a.status != 200) {
    // Prefers the readable message, then the error code, then the raw body: {"error":"no_tile"}
    // with status 404 reads "the realm refused (404): no_tile".
    std::string message =
        d.IsObject() && d.HasMember("message") && d["message"].IsString() ? d["message"].GetString()
        : d.IsObject() && d.HasMember("error") && d["error"].IsString()   ? d["error"].GetString()
                                                                          : a.body;
    throw std::runtime_error(fmt::format("the realm refused ({}): {}", a.status, message));
  }
  return d;
}

// A missing member and one of another type both give an empty string, so a listing still prints
// when a field is absent. v must be an object, as FindMember requires.
std::string Text(const rapidjson::Value& v, const char* key) {
  auto it = v.FindMember(key);
  return it != v.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

// Falls back to 0 in the same way; used as a time, that prints as 1970-01-01 00:00:00.
std::int64_t Number(const rapidjson::Value& v, const char* key) {
  auto it = v.FindMember(key);
  return it != v.MemberEnd() && it->value.IsInt64() ? it->value.GetInt64() : 0;
}

// Formats seconds since 1970 in UTC, so the output does not depend on the machine's time zone:
// 86399 gives 1970-01-01 23:59:59. The text takes 19 characters, well within the buffer.
std::string Time(std::int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
  return buffer;
}

// The rows are filled by position, both from JSON and from the database. Swapping two string
// fields here would still compile but would put values under the wrong heading.
struct AccountRow {
  std::string uid, provider, email, name;
  bool verified;
  std::int64_t created;
};
struct MailRow {
  std::int64_t id;
  std::string to, kind, subject, body;
  std::int64_t created;
};

struct FeedbackRow {
  std::int64_t id;
  std::string account, message;
  std::int64_t received;
};

void PrintFeedback(const std::vector<FeedbackRow>& rows) {
  for (const auto& f : rows) {
    std::cout << fmt::format("#{}  {}  from {}\n{}\n", f.id, Time(f.received), f.account,
                             f.message);
  }
  std::cout << rows.size() << " feedback message(s)\n";
}

// Anything but a list yields no rows, so the command then prints a count of 0.
std::vector<FeedbackRow> FeedbackFromJson(const rapidjson::Document& d) {
  std::vector<FeedbackRow> rows;
  if (!d.IsArray()) return rows;
  for (const auto& f : d.GetArray()) {
    rows.push_back(
        {Number(f, "id"), Text(f, "accountId"), Text(f, "message"), Number(f, "receivedAt")});
  }
  return rows;
}

// Must fill the same fields as FeedbackFromJson, so the command prints alike whether the realm
// runs or not.
std::vector<FeedbackRow> FeedbackFromDatabase(sqlite3* db) {
  std::vector<FeedbackRow> rows;
  Statement q(db, "SELECT id, account_id, message, received_at FROM game_feedback ORDER BY id");
  while (q.Step()) rows.push_back({q.Int(0), q.Text(1), q.Text(2), q.Int(3)});
  return rows;
}

// The widths are minimums: a longer value is printed whole and pushes the rest of its line to the
// right.
void PrintAccounts(const std::vector<AccountRow>& rows) {
  std::cout << fmt::format("{:<30} {:<14} {:<32} {:<8} {:<20} {}\n", "ACCOUNT ID", "PROVIDER",
                           "E-MAIL", "VERIFIED", "NAME", "CREATED (UTC)");
  for (const auto& r : rows) {
    std::cout << fmt::format("{:<30} {:<14} {:<32} {:<8} {:<20} {}\n", r.uid, r.provider,
                             r.email.empty() ? "-" : r.email, r.verified ? "yes" : "no", r.name,
                             Time(r.created));
  }
  std::cout << rows.size() << " account(s)\n";
}

void PrintOutbox(const std::vector<MailRow>& rows) {
  for (const auto& m : rows) {
    std::cout << fmt::format("#{}  {}  to {}  ({})\nSubject: {}\n{}\n", m.id, Time(m.created), m.to,
                             m.kind, m.subject, m.body);
  }
  std::cout << rows.size() << " mail(s)\n";
}

std::vector<AccountRow> AccountsFromJson(const rapidjson::Document& d) {
  std::vector<AccountRow> rows;
  if (!d.IsArray()) return rows;
  for (const auto& a : d.GetArray()) {
    // Checked by hand because Text and Number do not cover booleans; a missing flag counts as not
    // verified.
    bool verified =
        a.HasMember("emailVerified") && a["emailVerified"].IsBool() && a["emailVerified"].GetBool();
    rows.push_back({Text(a, "uid"), Text(a, "provider"), Text(a, "email"), Text(a, "displayName"),
                    verified, Number(a, "createdAt")});
  }
  return rows;
}

std::vector<MailRow> OutboxFromJson(const rapidjson::Document& d) {
  std::vector<MailRow> rows;
  if (!d.IsArray()) return rows;
  for (const auto& m : d.GetArray()) {
    rows.push_back({Number(m, "id"), Text(m, "to"), Text(m, "kind"), Text(m, "subject"),
                    Text(m, "body"), Number(m, "createdAt")});
  }
  return rows;
}

// An account may have no e-mail. COALESCE turns that NULL into an empty string, which
// PrintAccounts shows as a dash. The uid settles the order of accounts created in the same second.
std::vector<AccountRow> AccountsFromDatabase(sqlite3* db) {
  std::vector<AccountRow> rows;
  Statement q(db,
              "SELECT uid, provider, COALESCE(email, ''), display_name, email_verified, created_at "
              "FROM accounts ORDER BY created_at, uid");
  while (q.Step()) {
    rows.push_back({q.Text(0), q.Text(1), q.Text(2), q.Text(3), q.Int(4) != 0, q.Int(5)});
  }
  return rows;
}

std::vector<MailRow> OutboxFromDatabase(sqlite3* db) {
  std::vector<MailRow> rows;
  Statement q(db, "SELECT id, recipient, kind, subject, body, created_at FROM outbox ORDER BY id");
  while (q.Step()) {
    rows.push_back({q.Int(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Int(5)});
  }
  return rows;
}

// Every value is written as a JSON string, with quotes and control characters escaped by the
// writer, so command-line text can be passed in unchanged. Numbers, booleans and lists need
// another way, as mail and chat-ban show below.
std::string JsonObject(std::initializer_list<std::pair<const char*, std::string>> fields) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  for (const auto& [k, v] : fields) {
    w.Key(k);
    w.String(v);
  }
  w.EndObject();
  return buffer.GetString();
}

// Exit code 2 stands for a wrong command line, and 1 for a realm or database that is not there.
int Usage() {
  std::cerr << "Commands: " << AdminCommands() << "\n";
  return 2;
}

// Used both when there is no address file and when nothing answers at the address it holds.
int NotRunning(const fs::path& dataDir) {
  std::cerr << "The realm of " << dataDir.string()
            << " is not running; start it first (velmora-realm --data-dir " << dataDir.string()
            << ").\n";
  return 1;
}

// Reading commands: from the running realm, else straight from its database.
template <class FromJson, class FromDb, class Print>
int Read(const fs::path& dataDir, const std::optional<Realm>& realm, std::string Realm::*base,
         const char* path, FromJson fromJson, FromDb fromDb, Print print) {
  // base picks which of the two server addresses the path is added to. Only an unreachable realm
  // leads on to the database; a refusal makes ParseAnswer throw, so a wrong key is not hidden
  // behind older data.
  if (realm) {
    if (auto answer = Call(*realm, (*realm).*base + path, nullptr)) {
      print(fromJson(ParseAnswer(*answer)));
      return 0;
    }
  }
  // Tested before the database is opened, so a mistyped folder is reported as such.
  if (!fs::exists(dataDir / "realm.db")) {
    std::cerr << "No realm database in " << dataDir.string() << ".\n";
    return 1;
  }
  Database db(dataDir / "realm.db");
  try {
    // All rows are collected before print starts, so a failing query prints no half table.
    print(fromDb(db.handle()));
  } catch (const std::exception&) {
    std::cerr << "The database in " << dataDir.string()
              << " has no such table yet; start the realm once.\n";
    return 1;
  }
  return 0;
}

}  // namespace

// Shown by Usage. The names and argument counts must be kept in step with the tests in RunAdmin.
const char* AdminCommands() {
  return "accounts | outbox | feedback | set-remote KEY VALUE | "
         "mail ACCOUNT_ID TITLE MESSAGE [REWARDS_JSON] | chat-ban ACCOUNT_ID on|off | "
         "restart-notice";
}

// Returns the exit code for command, whose first entry is the name. Reading commands finish inside
// Read; changing ones only build url and body in their branch and share one sending step at the
// end. Failures other than the expected ones leave as exceptions.
int RunAdmin(const fs::path& dataDir, const std::vector<std::string>& command) {
  if (command.empty()) return Usage();
  const std::string& name = command[0];
  std::optional<Realm> realm = FindRealm(dataDir);
  // Has to come before the first curl_easy_init, which is in Call.
  curl_global_init(CURL_GLOBAL_DEFAULT);

  if (name == "accounts" && command.size() == 1) {
    return Read(dataDir, realm, &Realm::cloudURL, "/realm-admin/accounts", AccountsFromJson,
                AccountsFromDatabase, PrintAccounts);
  }
  if (name == "outbox" && command.size() == 1) {
    return Read(dataDir, realm, &Realm::cloudURL, "/realm-admin/outbox", OutboxFromJson,
                OutboxFromDatabase, PrintOutbox);
  }
  if (name == "feedback" && command.size() == 1) {
    return Read(dataDir, realm, &Realm::serverURL, "/realm-admin/feedback", FeedbackFromJson,
                FeedbackFromDatabase, PrintFeedback);
  }

  // The branches check the arguments even without a realm, leaving url empty, so a mistyped
  // command gets the usage text and not a message about the realm.
  std::string url;
  std::string body;
  if (name == "set-remote" && command.size() == 3) {
    if (realm) url = realm->cloudURL + "/realm-admin/remote-config";
    body = JsonObject({{"key", command[1]}, {"value", command[2]}});
  } else if (name == "mail" && (command.size() == 4 || command.size() == 5)) {
    if (realm) url = realm->serverURL + "/realm-admin/mail";
    body = JsonObject({{"accountId", command[1]}, {"title", command[2]}, {"message", command[3]}});
    if (command.size() == 5) {
      // JsonObject can write only strings, so the body is parsed again to add the list as real
      // JSON. rewards borrows d's allocator because AddMember moves the value into d, and its
      // memory must live as long as d.
      rapidjson::Document d;
      d.Parse(body.c_str());
      rapidjson::Document rewards(&d.GetAllocator());
      rewards.Parse(command[4].c_str());
      // Only the syntax and the outer list are checked here; the entries are sent as given.
      if (rewards.HasParseError() || !rewards.IsArray()) {
        std::cerr << "REWARDS_JSON must be a JSON list, e.g. "
                     "'[{\"type\":\"GOLD\",\"count\":10}]'.\n";
        return 2;
      }
      d.AddMember("rewards", rewards, d.GetAllocator());
      rapidjson::StringBuffer buffer;
      rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
      d.Accept(w);
      body = buffer.GetString();
    }
  } else if (name == "chat-ban" && command.size() == 3 &&
             (command[2] == "on" || command[2] == "off")) {
    if (realm) url = realm->serverURL + "/realm-admin/chat-ban";
    body = JsonObject({{"accountId", command[1]}});
    // Puts an unquoted boolean in front of the closing brace: {"accountId":"a1"} becomes
    // {"accountId":"a1","ban":true}. This relies on JsonObject ending in that brace and having at
    // least one field before it.
    body.insert(body.size() - 1, command[2] == "on" ? ",\"ban\":true" : ",\"ban\":false");
  } else if (name == "restart-notice" && command.size() == 1) {
    if (realm) url = realm->serverURL + "/realm-admin/restart-notice";
  } else {
    return Usage();
  }
  // Past this point url is set, since each branch fills it when there is a realm.
  if (!realm) return NotRunning(dataDir);
  auto answer = Call(*realm, url, &body);
  if (!answer) return NotRunning(dataDir);
  // Called for its exception: a refusal must not reach the line that prints Done.
  ParseAnswer(*answer);
  std::cout << "Done: " << answer->body << "\n";
  return 0;
}

}  // namespace realm
