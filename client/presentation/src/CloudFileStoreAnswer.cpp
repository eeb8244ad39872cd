// The file store's answer body, read apart from the requests so that it builds without the HTTP
// stack (the fuzz targets feed it arbitrary bodies).
#include <rapidjson/document.h>

#include "client/presentation/CloudFileStore.h"
#include "protocol/JsonReader.h"

namespace velmora {

CloudFileStore::Answer CloudFileStore::ReadUrl(std::string_view body) {
  Answer answer;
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
  answer.kind = Answer::Kind::Url;
  answer.url.assign(url->value.GetString(), url->value.GetStringLength());
  return answer;
}

}  // namespace velmora
