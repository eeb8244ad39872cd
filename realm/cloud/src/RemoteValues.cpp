/*
 * Keeps the key and value texts that the client fetches and the admin page changes.
 * SeedRemoteConfig fills in defaults and must run after the table exists; RemoteConfig then writes
 * out the whole table, and SetRemote checks an entry and inserts or replaces it. The table is read
 * at each fetch, so a change shows in the next one with no restart. The value of "pass" is
 * registered as a log secret both when seeded and when changed.
 */
#include "RemoteValues.h"

#include <charconv>

#include "base/Encoding.h"
#include "base/Log.h"
#include "realm/server/Encoding.h"

namespace realm::cloud {

void RemoteValues::Register() {
  Route("remoteConfig", &RemoteValues::RemoteConfig);
  Route("adminRemoteConfig", &RemoteValues::SetRemote);
}

namespace {

// The client reads the decoded password as UTF-8 text before it becomes the key, so random bytes
// would mostly turn into U+FFFD and the key would be nearly fixed. 32 letters and digits (about
// 190 bits) pass through unchanged and are the key as they are.
std::string NewPayloadPassword() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string text;
  // On average 62 of 64 bytes pass the test below, so one round is usually enough; the loop covers
  // the rare shortfall.
  while (text.size() < 32) {
    for (unsigned char c : RandomBytes(64)) {
      // 248 = 4 * 62: rejecting the rest keeps every character equally likely.
      if (c < 248 && text.size() < 32) text.push_back(kAlphabet[c % 62]);
    }
  }
  // 32 characters become 44 in Base64, the last one a '='.
  return base::Base64Encode(text);
}

}  // namespace

void RemoteValues::SeedRemoteConfig() {
  Statement ins(db(), "INSERT INTO remote_config(key, value) VALUES(?, ?) ON CONFLICT DO NOTHING");
  ins.Bind(1, "pass").Bind(2, NewPayloadPassword()).Run();
  ins.Reset();
  ins.Bind(1, "AdsCount").Bind(2, "5").Run();
  // Reads the value back because on later starts the insert keeps the stored password and the
  // fresh one is discarded.
  Statement q(db(), "SELECT value FROM remote_config WHERE key = 'pass'");
  if (q.Step()) base::log::RegisterSecret(q.Text(0));
}

Response RemoteValues::RemoteConfig(const Request&) {
  return JsonAnswer([&](Writer& w) {
    w.StartObject();
    w.Key("entries");
    w.StartObject();
    // Values go out as JSON texts, so the seeded AdsCount is "5" and not 5.
    Statement q(db(), "SELECT key, value FROM remote_config ORDER BY key");
    while (q.Step()) Str(w, q.Text(0).c_str(), q.Text(1));
    w.EndObject();
    w.Key("fetchedAt");
    w.Int64(Now());
    w.EndObject();
  });
}

void RemoteValues::CheckRemoteValue(const std::string& key, const std::string& value) {
  if (key == "AdsCount") {
    std::int32_t n = 0;
    // The number must fill the whole text: "5x" stops early, and 2147483648 does not fit n and
    // sets ec.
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

Response RemoteValues::SetRemote(const Request& req) {
  auto doc = ParseObject(req);
  std::string key = Field(doc, "key");
  // OptionalField rather than Field, so an empty value is allowed for keys without a check of
  // their own.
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

}  // namespace realm::cloud
