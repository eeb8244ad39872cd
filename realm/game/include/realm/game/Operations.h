#pragma once
// The catalogue of the game server's request-response operations, one line per operation: the
// client's name for it, method, path, the query keys after "token" and "accountId" with the kind
// of value each carries, the body form and the answer. The router, the parameter checks and the
// tests all read this one table.
#include <string_view>
#include <vector>

namespace realm::game {

enum class Method { Get, Post };

// How a query value is written: text unchanged, decimal integers, "True"/"False", or the member
// name of an enumeration.
enum class ValueKind {
  Text,
  Int32,
  Int64,
  Bool,
  BattleType,
  ArenaLeague,
  EventKind,
  EventType,
  DropType
};

// Body forms: none; the JSON of a record; a plain text; a JSON text built by the caller.
enum class BodyForm { None, Record, Text, CallerJson };

struct QueryKey {
  std::string_view key;
  ValueKind kind;
};

struct Operation {
  std::string_view name;
  Method method;
  std::string_view path;
  std::vector<QueryKey> query;
  BodyForm body;
  std::string_view bodyType;  // the record or text the body carries, "" for none
  std::string_view answer;    // the answer's type as the client decodes it
};

const std::vector<Operation>& Operations();
const Operation* FindOperation(std::string_view name);

// True when `value` is a valid text of that kind.
bool ValidValue(ValueKind kind, std::string_view value);

}  // namespace realm::game
