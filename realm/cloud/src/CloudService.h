#pragma once
// What every cloud service of the emulator shares: the realm's context, the options, the file
// store's folder, the route registration from the cloud route table (protocol/CloudRoutes.h),
// and the helpers that read request bodies and write answers. A handler refuses a request by
// throwing a Refusal (Refuse()); the route turns it into its error answer. Thread: the realm's
// event thread only.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Log.h"
#include "protocol/CloudRoutes.h"
#include "protocol/JsonReader.h"
#include "realm/cloud/CloudModule.h"
#include "realm/server/RealmContext.h"
#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::cloud {

namespace fs = std::filesystem;
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Answers that stop a handler early travel as this exception.
struct Refusal {
  Response response;
};

[[noreturn]] inline void Refuse(int status, std::string_view code, std::string_view message) {
  throw Refusal{Response::Error(status, code, message)};
}

// The body read with the depth-limited reader; 400 with the reason when it is not JSON.
inline rapidjson::Document ParseBody(const Request& request) {
  rapidjson::Document doc;
  std::string why;
  if (!velmora::ReadJson(request.body, doc, why))
    Refuse(400, "invalid_json", "The request body is not JSON: " + why + ".");
  return doc;
}

inline rapidjson::Document ParseObject(const Request& request) {
  rapidjson::Document doc = ParseBody(request);
  if (!doc.IsObject()) Refuse(400, "invalid_json", "The request body must be a JSON object.");
  return doc;
}

inline std::optional<std::string> OptionalField(const rapidjson::Value& doc, const char* key) {
  auto it = doc.FindMember(key);
  if (it == doc.MemberEnd() || !it->value.IsString()) return std::nullopt;
  return std::string(it->value.GetString(), it->value.GetStringLength());
}

inline std::string Field(const rapidjson::Value& doc, const char* key) {
  auto value = OptionalField(doc, key);
  if (!value || value->empty()) {
    Refuse(400, "missing_field", std::string("The field \"") + key + "\" (a text) is required.");
  }
  return *value;
}

inline std::string Secret(const rapidjson::Value& doc, const char* key) {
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

inline void Str(Writer& w, const char* key, std::string_view value) {
  w.Key(key);
  w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

inline std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

inline bool PlausibleEmail(std::string_view email) {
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
inline std::optional<std::string> TestPlayer(std::string_view credential, std::string_view prefix) {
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

// The state the services share; one per cloud module.
struct CloudState {
  RealmContext& ctx;
  CloudOptions options;
  fs::path storageDir;
};

// A service: its handlers are members; Register() adds its routes.
class CloudService {
 public:
  explicit CloudService(CloudState& state)
      : state_(state), ctx(state.ctx), options(state.options) {}
  virtual ~CloudService() = default;
  virtual void Register() = 0;

 protected:
  sqlite3* db() const { return ctx.db; }
  std::int64_t Now() const { return ctx.clock.NowSeconds(); }
  const fs::path& storageDir() const { return state_.storageDir; }

  // Serves the handler at the method and path the cloud route table gives that name.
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
  template <class S>
  void Route(std::string_view name, Response (S::*handler)(const Request&)) {
    S* self = static_cast<S*>(this);
    RouteFn(name, [self, handler](const Request& req) { return (self->*handler)(req); });
  }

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

  CloudState& state_;
  RealmContext& ctx;
  const CloudOptions& options;
};

}  // namespace realm::cloud
