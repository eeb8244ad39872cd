#pragma once
// The automation driver's command table. A request is one JSON object per line,
//   {"id":1,"cmd":"find","name":"Login"}
// answered by one line, {"id":1,"ok":true,"result":...} or {"id":1,"ok":false,"error":"..."}.
//
// Modules add their commands with RegisterCommand (the engine's own commands: RegisterCoreCommands
// in CoreCommands.h). A handler reads its fields through the Request helpers, which throw
// CommandError naming a missing or mistyped field; any exception a handler throws becomes an
// error answer, and the game goes on. Main thread only: handlers run inside Server::Poll.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace engine::driver {

using Value = rapidjson::Value;
using Allocator = rapidjson::Document::AllocatorType;

// A request that cannot be carried out; the message is the answer's "error".
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Request {
 public:
  Request(const Value& json, Allocator& alloc) : json_(json), alloc_(alloc) {}

  const Value& json() const { return json_; }
  // For building the result.
  Allocator& alloc() const { return alloc_; }

  bool Has(std::string_view field) const;
  // Required fields; throw CommandError when absent or of another type.
  std::string String(std::string_view field) const;
  double Number(std::string_view field) const;
  bool Bool(std::string_view field) const;
  // Optional fields: nothing when absent; CommandError when present with another type.
  std::optional<std::string> OptString(std::string_view field) const;
  std::optional<double> OptNumber(std::string_view field) const;
  // The raw member, or null when absent.
  const Value* Find(std::string_view field) const;

 private:
  const Value& json_;
  Allocator& alloc_;
};

// Returns the result (any JSON value; null when there is nothing to say).
using Handler = std::function<Value(const Request&)>;

// Adds a command, or replaces the handler of one already registered under the name.
void RegisterCommand(std::string name, Handler handler);
bool HasCommand(std::string_view name);

// Runs one request line and gives the answer line (without the newline). Never throws.
std::string Dispatch(std::string_view line);

}  // namespace engine::driver
