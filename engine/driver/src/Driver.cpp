/*
 * Answers one JSON request with one JSON answer by running a named command. Dispatch parses the
 * text, finds the "cmd" in a process-wide table filled by RegisterCommand, and calls the handler
 * with a Request, whose getters throw CommandError on missing or mistyped fields. An exception
 * from the handler becomes an answer with "ok" false instead of leaving Dispatch. The table has no
 * lock, so registering and dispatching must not overlap on different threads.
 */
#include "engine/driver/Driver.h"

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace engine::driver {
namespace {

// Built on the first call, so commands can be registered during static initialization whatever the
// order of the files. The transparent comparator lets find take a string_view without building a
// string.
std::map<std::string, Handler, std::less<>>& Table() {
  static std::map<std::string, Handler, std::less<>> table;
  return table;
}

const char* TypeName(const Value& v) {
  if (v.IsNull()) return "null";
  if (v.IsBool()) return "a boolean";
  if (v.IsNumber()) return "a number";
  if (v.IsString()) return "a text";
  if (v.IsArray()) return "a list";
  return "an object";
}

[[noreturn]] void WrongType(std::string_view field, const char* expected, const Value& v) {
  throw CommandError(fmt::format("field \"{}\" must be {}, not {}", field, expected, TypeName(v)));
}

// The payload is moved, not copied: AddMember leaves `payload` null. Its memory must live until
// the text is written, which values made from `alloc` do. Without an id, `idCopy` stays null and
// the answer carries "id":null.
std::string Answer(const Value* id, bool ok, Value& payload, Allocator& alloc) {
  rapidjson::Document out(&alloc);
  out.SetObject();
  Value idCopy;
  if (id != nullptr) idCopy.CopyFrom(*id, alloc);
  out.AddMember("id", idCopy, alloc);
  out.AddMember("ok", ok, alloc);
  out.AddMember(rapidjson::StringRef(ok ? "result" : "error"), payload, alloc);
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  out.Accept(w);
  // Answers leave the process: they pass the same filter as the log.
  return log::Redact(std::string_view(buffer.GetString(), buffer.GetSize()));
}

std::string ErrorAnswer(const Value* id, std::string_view message, Allocator& alloc) {
  Value text(message.data(), static_cast<rapidjson::SizeType>(message.size()), alloc);
  return Answer(id, false, text, alloc);
}

}  // namespace

// The key only points at the caller's characters, which is enough for a lookup. With duplicate
// names the first member wins.
const Value* Request::Find(std::string_view field) const {
  auto it = json_.FindMember(Value(field.data(), static_cast<rapidjson::SizeType>(field.size())));
  return it == json_.MemberEnd() ? nullptr : &it->value;
}

bool Request::Has(std::string_view field) const {
  return Find(field) != nullptr;
}

// Only an absent field gives nullopt. One that is present but null throws, for example: field "x"
// must be a text, not null.
std::optional<std::string> Request::OptString(std::string_view field) const {
  const Value* v = Find(field);
  if (v == nullptr) return std::nullopt;
  if (!v->IsString()) WrongType(field, "a text", *v);
  return std::string(v->GetString(), v->GetStringLength());
}

std::optional<double> Request::OptNumber(std::string_view field) const {
  const Value* v = Find(field);
  if (v == nullptr) return std::nullopt;
  if (!v->IsNumber()) WrongType(field, "a number", *v);
  return v->GetDouble();
}

std::string Request::String(std::string_view field) const {
  auto s = OptString(field);
  if (!s) throw CommandError(fmt::format("missing field \"{}\"", field));
  return *s;
}

double Request::Number(std::string_view field) const {
  auto n = OptNumber(field);
  if (!n) throw CommandError(fmt::format("missing field \"{}\"", field));
  return *n;
}

bool Request::Bool(std::string_view field) const {
  const Value* v = Find(field);
  if (v == nullptr) throw CommandError(fmt::format("missing field \"{}\"", field));
  if (!v->IsBool()) WrongType(field, "a boolean", *v);
  return v->GetBool();
}

// Registering a name again replaces its earlier handler.
void RegisterCommand(std::string name, Handler handler) {
  Table()[std::move(name)] = std::move(handler);
}

bool HasCommand(std::string_view name) {
  return Table().find(name) != Table().end();
}

std::string Dispatch(std::string_view line) {
  rapidjson::Document doc;
  doc.Parse(line.data(), line.size());
  auto& alloc = doc.GetAllocator();
  if (doc.HasParseError()) {
    return ErrorAnswer(
        nullptr,
        fmt::format("the request is not valid JSON: {} at offset {}",
                    rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset()),
        alloc);
  }
  if (!doc.IsObject()) return ErrorAnswer(nullptr, "the request must be a JSON object", alloc);
  // Looked up before "cmd" is checked, so that every error from here on can echo the id. It points
  // into `doc`.
  const Value* id = nullptr;
  if (auto it = doc.FindMember("id"); it != doc.MemberEnd()) id = &it->value;
  auto cmd = doc.FindMember("cmd");
  if (cmd == doc.MemberEnd() || !cmd->value.IsString()) {
    return ErrorAnswer(id, "the request has no \"cmd\" text", alloc);
  }
  const std::string name(cmd->value.GetString(), cmd->value.GetStringLength());
  auto handler = Table().find(name);
  if (handler == Table().end()) {
    return ErrorAnswer(id, fmt::format("unknown command \"{}\"", name), alloc);
  }
  try {
    // Copy the handler: a handler may register commands and so change the table.
    Handler h = handler->second;
    Value result = h(Request(doc, alloc));
    return Answer(id, true, result, alloc);
  } catch (const CommandError& e) {
    // A CommandError is reported to the caller only; the other exceptions below are also written
    // to the log.
    return ErrorAnswer(id, fmt::format("{}: {}", name, e.what()), alloc);
  } catch (const std::exception& e) {
    log::Error("Driver command \"{}\" failed: {}", name, e.what());
    return ErrorAnswer(id, fmt::format("{} failed: {}", name, e.what()), alloc);
  } catch (...) {
    log::Error("Driver command \"{}\" failed with an unknown exception", name);
    return ErrorAnswer(id, fmt::format("{} failed", name), alloc);
  }
}

}  // namespace engine::driver
