/*
 * Takes the download address out of the file store's JSON answer; ok is set only once a string
 * member "url" has been found, and otherwise error tells what was wrong.
 */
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
  // Member lookups are asked of objects only (RapidJSON asserts on anything else).
  const rapidjson::Value* url = nullptr;
  if (doc.IsObject()) {
    const auto it = doc.FindMember("url");
    if (it != doc.MemberEnd() && it->value.IsString()) url = &it->value;
  }
  if (url == nullptr) {
    answer.error = "the file store's answer carries no address";
    return answer;
  }
  answer.ok = true;
  // The length is passed because a JSON string may contain a NUL character.
  answer.url.assign(url->GetString(), url->GetStringLength());
  return answer;
}

}  // namespace velmora::protocol
