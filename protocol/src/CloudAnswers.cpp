#include "protocol/CloudAnswers.h"

#include <rapidjson/document.h>

#include "protocol/JsonReader.h"

namespace velmora::protocol {

DownloadAddress ReadDownloadAddress(std::string_view body) {
  DownloadAddress answer;
  rapidjson::Document doc;
  std::string why;
  if (!ReadJson(body, doc, why)) {
    answer.error = "the file store's answer is not JSON (" + why + ")";
    return answer;
  }
  const auto url = doc.IsObject() ? doc.FindMember("url") : doc.MemberEnd();
  if (!doc.IsObject() || url == doc.MemberEnd() || !url->value.IsString()) {
    answer.error = "the file store's answer carries no address";
    return answer;
  }
  answer.ok = true;
  answer.url.assign(url->value.GetString(), url->value.GetStringLength());
  return answer;
}

}  // namespace velmora::protocol
