/*
 * Stores push messages per registered device and delivers them over sockets. Send writes one row
 * for each target device, commits, then passes the message to sessions already open for it. OnText
 * ties a new session to a device by its token and replays the stored messages after the id the
 * client names, so a device that was offline catches up. devices_ links the two: it maps a session
 * to its token hash, is filled by OnText, read by Send and cleared when the socket closes.
 */
#include "realm/cloud/PushDelivery.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <vector>

#include "base/Log.h"
#include "protocol/CloudRoutes.h"
#include "protocol/JsonReader.h"
#include "realm/server/Database.h"
#include "realm/server/Encoding.h"
#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::cloud {

namespace {

constexpr std::uint16_t kPolicyViolation = 1008;
constexpr std::size_t kMaxTextBytes = 4096;

// Shipped steps are never edited; append new ones.
const std::vector<std::string> kSchema = {
    R"(CREATE TABLE push_messages(
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         token_hash TEXT NOT NULL,
         sender TEXT NOT NULL,
         data TEXT NOT NULL,
         created_at INTEGER NOT NULL);
       CREATE INDEX push_messages_by_device ON push_messages(token_hash, id);)",
};

// Checks for an object first because FindMember may only be called on one; a body such as [1] thus
// reads as having no members.
std::optional<std::string> TextMember(const rapidjson::Value& v, const char* key) {
  if (!v.IsObject()) return std::nullopt;
  const auto it = v.FindMember(key);
  if (it == v.MemberEnd() || !it->value.IsString()) return std::nullopt;
  return std::string(it->value.GetString(), it->value.GetStringLength());
}

std::string MessageJson(std::int64_t id, const std::string& from, const std::string& data) {
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> w(b);
  w.StartObject();
  w.Key("id");
  w.Int64(id);
  w.Key("from");
  w.String(from);
  w.Key("data");
  w.String(data);
  w.EndObject();
  return b.GetString();
}

}  // namespace

// The handlers capture this, so the object must stay in place for as long as the router can call
// them.
PushDelivery::PushDelivery(RealmContext& context) : ctx_(context) {
  Migrate(ctx_.db, "cloud.push", kSchema);
  ctx_.router.Add("POST", std::string(velmora::protocol::Cloud("adminPush").path),
                  [this](const Request& r) { return Send(r); });
  ctx_.router.AddSocket(std::string(velmora::protocol::Cloud("pushSocket").path),
                        {[](SessionId, const Request&) {},
                         [this](SessionId s, const std::string& text) { OnText(s, text); },
                         [this](SessionId s) {
                           // Does nothing for a session that closed before it named a device.
                           devices_.erase(s);
                         }});
}

Response PushDelivery::Send(const Request& request) {
  rapidjson::Document doc;
  std::string why;
  if (!velmora::ReadJson(request.body, doc, why))
    return Response::Error(400, "invalid_json", "The request body is not JSON: " + why + ".");
  const auto from = TextMember(doc, "from");
  const auto data = TextMember(doc, "data");
  const auto uid = TextMember(doc, "uid");
  // data may be empty but must be present; from must not be empty.
  if (!from || !data || from->empty())
    return Response::Error(400, "missing_field",
                           "Send {\"from\": text, \"data\": text, \"uid\"?: account id}.");
  if (from->size() > kMaxTextBytes || data->size() > kMaxTextBytes)
    return Response::Error(400, "too_long", "from and data hold at most 4096 bytes each.");

  std::vector<std::pair<std::int64_t, std::string>> queued;  // message id, device
  // The message is stored for all target devices or none, and committed before anything is sent,
  // so no client sees an id that a failed commit would take back.
  Transaction tx(ctx_.db);
  Statement devices(ctx_.db, uid ? "SELECT token_hash FROM push_registrations WHERE uid = ?"
                                 : "SELECT token_hash FROM push_registrations");
  if (uid) devices.Bind(1, *uid);
  Statement keep(ctx_.db,
                 "INSERT INTO push_messages(token_hash, sender, data, created_at) "
                 "VALUES(?, ?, ?, ?) RETURNING id");
  while (devices.Step()) {
    const std::string device = devices.Text(0);
    keep.Bind(1, device).Bind(2, *from).Bind(3, *data).Bind(4, ctx_.clock.NowSeconds());
    if (keep.Step()) queued.emplace_back(keep.Int(0), device);
    // Readies the one prepared insert for the next device's values.
    keep.Reset();
  }
  tx.Commit();
  // A device can have several open sessions and each gets the message; a device with none gets it
  // from SendKept when it connects.
  for (const auto& [id, device] : queued)
    for (const auto& [session, hash] : devices_)
      if (hash == device) ctx_.sockets.Send(session, MessageJson(id, *from, *data));
  base::log::Info("Push message from {} queued for {} device(s)", *from, queued.size());
  return Response::Json(200, "{\"queued\":" + std::to_string(queued.size()) + "}");
}

void PushDelivery::OnText(SessionId session, const std::string& text) {
  if (devices_.contains(session)) return;  // a device says who it is once; later texts mean nothing
  rapidjson::Document doc;
  std::string why;
  const bool json = velmora::ReadJson(text, doc, why);
  const auto token = json ? TextMember(doc, "token") : std::nullopt;
  // Ids start at 1, so 0 asks for everything kept, and so does a missing or non-integer "after".
  std::int64_t after = 0;
  if (json && doc.IsObject()) {
    const auto it = doc.FindMember("after");
    if (it != doc.MemberEnd() && it->value.IsInt64()) after = it->value.GetInt64();
  }
  std::string hash;
  if (token) {
    hash = Sha256Hex(*token);
    Statement known(ctx_.db, "SELECT 1 FROM push_registrations WHERE token_hash = ?");
    if (!known.Bind(1, hash).Step()) hash.clear();
  }
  // An empty hash covers bad JSON, a missing token and an unregistered one alike.
  if (hash.empty()) {
    base::log::Warning("Push socket session {} did not name a registered device ({}); closing it",
                       session, json ? "unknown or missing token" : why);
    ctx_.sockets.Close(session, kPolicyViolation);
    return;
  }
  devices_[session] = hash;
  SendKept(session, hash, after);
}

// Sending leaves the rows in place, so a client avoids repeats by naming its last id: with after =
// 7, this device's messages from id 8 up are sent, in id order.
void PushDelivery::SendKept(SessionId session, const std::string& tokenHash, std::int64_t after) {
  Statement q(ctx_.db,
              "SELECT id, sender, data FROM push_messages WHERE token_hash = ? AND id > ? "
              "ORDER BY id");
  q.Bind(1, tokenHash).Bind(2, after);
  while (q.Step()) ctx_.sockets.Send(session, MessageJson(q.Int(0), q.Text(1), q.Text(2)));
}

}  // namespace realm::cloud
