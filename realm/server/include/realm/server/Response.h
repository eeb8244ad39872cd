#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace realm {

struct Response {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers
  // When set, the body is this file's content instead of `body`, sent in pieces as the peer
  // reads, so a large file never sits in memory whole. A file that cannot be read answers 500.
  std::filesystem::path file;

  static Response Json(int status, std::string body);
  static Response Text(int status, std::string body);
  // A JSON error answer: {"error":"<message>"} (the message is escaped).
  static Response Error(int status, std::string_view message);
  // A JSON error answer with a stable machine code: {"error":"<code>","message":"<message>"}.
  static Response Error(int status, std::string_view code, std::string_view message);
};

}  // namespace realm
