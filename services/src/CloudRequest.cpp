/*
 * Sends requests to the configured cloud address and turns each response into a CloudAnswer.
 * CloudPost and CloudGet build a request with a bare path, Send puts the address in front and
 * hands it to the host's HTTP client, and Read sorts the response before the callback gets it.
 * Failures before sending and failures of the transport both come back with the code "network", by
 * which CloudAuth tells an unreachable cloud from a refusal.
 */
#include "CloudRequest.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/log/Log.h"
#include "engine/storage/Settings.h"
#include "protocol/CloudRoutes.h"
#include "protocol/LocalRealm.h"
#include "services/ServiceHost.h"

namespace services::detail {

std::string CloudPath(std::string_view name) {
  return std::string(velmora::protocol::Cloud(name).path);
}

namespace {

CloudAnswer Read(const engine::net::HttpResponse& r, const std::string& path) {
  if (r.result == engine::net::HttpResponse::Result::NetworkError) {
    CloudAnswer a;
    a.status = r.status;
    a.code = "network";
    a.message = "the cloud service did not answer (" + r.error + ")";
    return a;
  }
  CloudAnswer a = ReadAnswer(r.status, r.Ok(), r.body);
  if (a.code == "invalid_answer")
    engine::log::Warning("The cloud service's answer to {} was not read: {}", path, a.message);
  return a;
}

void Send(engine::net::HttpRequest request, CloudCallback done) {
  ServiceHost* host = ServiceHost::Current();
  const std::string base = CloudBase();
  if (host == nullptr || base.empty()) {
    // The callback runs here before CloudPost or CloudGet has returned, and status stays 0, which
    // CheckDependencies takes for an unreachable cloud.
    CloudAnswer a;
    a.code = "network";
    a.message = base.empty() ? "no cloud address is configured (set cloudURL)"
                             : "the game's services are not running";
    done(a);
    return;
  }
  // The bare path is kept for the log line in Read, as the request itself is moved away.
  std::string path = request.url;
  request.url = base + request.url;
  host->http().Send(std::move(request),
                    [done = std::move(done), path = std::move(path)](engine::net::HttpResponse r) {
                      CloudAnswer a = Read(r, path);
                      done(a);
                    });
}

}  // namespace

std::string CloudBase() {
  std::string base = engine::Settings::GetOr("cloudURL", velmora::protocol::kLocalCloudURL);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

void CloudPost(const std::string& path, const std::string& body, CloudCallback done) {
  engine::net::HttpRequest request;
  request.method = engine::net::HttpMethod::Post;
  request.url = path;
  request.body = body;
  request.headers = {{"Content-Type", "application/json"}};
  request.timeout = std::chrono::seconds(30);
  Send(std::move(request), std::move(done));
}

void CloudGet(const std::string& path, CloudCallback done) {
  engine::net::HttpRequest request;
  request.url = path;
  request.timeout = std::chrono::seconds(30);
  Send(std::move(request), std::move(done));
}

std::string JsonObject(std::initializer_list<std::pair<const char*, std::string>> members) {
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> w(out);
  w.StartObject();
  for (const auto& [key, value] : members) {
    w.Key(key);
    // The length is passed so that a zero byte inside a value is escaped instead of ending the
    // text.
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
  }
  w.EndObject();
  return out.GetString();
}

}  // namespace services::detail
