/*
 * Builds replies as plain values: JSON, plain text, or an error object that goes through Json with
 * its status. Json takes its body as finished JSON text and does not check it, while both Error
 * forms have the writer escape their strings.
 */
#include "realm/server/Response.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace realm {

Response Response::Json(int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

Response Response::Text(int status, std::string body) {
  Response r;
  r.status = status;
  r.contentType = "text/plain; charset=utf-8";
  r.body = std::move(body);
  return r;
}

Response Response::Error(int status, std::string_view message) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("error");
  // The explicit length matters because a string_view need not end in a null character.
  w.String(message.data(), static_cast<rapidjson::SizeType>(message.size()));
  w.EndObject();
  return Json(status, buffer.GetString());
}

// Here "error" carries the code and "message" the readable text, whereas the shorter form puts its
// message under "error".
Response Response::Error(int status, std::string_view code, std::string_view message) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("error");
  w.String(code.data(), static_cast<rapidjson::SizeType>(code.size()));
  w.Key("message");
  w.String(message.data(), static_cast<rapidjson::SizeType>(message.size()));
  w.EndObject();
  return Json(status, buffer.GetString());
}

}  // namespace realm
