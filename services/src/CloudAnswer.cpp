// Reading of the cloud emulator's answers, apart from the requests so that it builds without the
// HTTP stack (the fuzz targets feed it arbitrary bodies).
#include "CloudRequest.h"

#include "protocol/JsonReader.h"

namespace services::detail {

CloudAnswer ReadAnswer(long status, bool httpOk, std::string_view body) {
  CloudAnswer a;
  a.status = status;
  std::string why;
  const bool json = velmora::ReadJson(body, a.json, why);
  const bool object = json && a.json.IsObject();
  if (httpOk && object) {
    a.ok = true;
    return a;
  }
  if (object) {
    a.code = Text(a.json, "error");
    a.message = Text(a.json, "message");
  }
  if (a.code.empty()) a.code = httpOk ? "invalid_answer" : "http_" + std::to_string(status);
  if (a.message.empty()) {
    if (!httpOk) {
      a.message = "the cloud service answered with status " + std::to_string(status);
    } else {
      a.message = "the cloud service's answer could not be read (" +
                  (json ? std::string("not a JSON object") : why) + ")";
    }
  }
  return a;
}

std::string Text(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return "";
  auto it = object.FindMember(key);
  if (it == object.MemberEnd() || !it->value.IsString()) return "";
  return std::string(it->value.GetString(), it->value.GetStringLength());
}

}  // namespace services::detail
