#pragma once
// Requests to the cloud emulator: JSON bodies to paths under the configured cloud address, and
// answers read as JSON objects. Continuations run on the main thread from the host's pump; with
// no host running, the request fails at once.
#include <functional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "engine/net/HttpClient.h"

namespace services::detail {

struct CloudAnswer {
  bool ok = false;
  long status = 0;  // 0: no answer arrived
  // The cloud's error code ("invalid_credentials", ...) or "network" when nothing usable came.
  std::string code;
  // For people: the cloud's message, or the transport's error text.
  std::string message;
  rapidjson::Document json;  // the answer's object when ok
};
using CloudCallback = std::function<void(CloudAnswer&)>;

// The path of the cloud route of that name (protocol/CloudRoutes.h).
std::string CloudPath(std::string_view name);

// The configured cloud address ("cloudURL"), without a trailing "/"; "" when none is set.
std::string CloudBase();

void CloudPost(const std::string& path, const std::string& body, CloudCallback done);
void CloudGet(const std::string& path, CloudCallback done);

// A JSON object text from key/value texts.
std::string JsonObject(std::initializer_list<std::pair<const char*, std::string>> members);
// Reads an answer body that arrived with `status` (`httpOk`: a 2xx status). An unreadable body
// (not JSON, nested too deep, not an object) is a failed answer with the code "invalid_answer"
// and the reason in `message`. Pure: no log, no network.
CloudAnswer ReadAnswer(long status, bool httpOk, std::string_view body);

// A text member of an object, or "".
std::string Text(const rapidjson::Value& object, const char* key);

}  // namespace services::detail
