#pragma once
// The catalogue of the game server's request-response operations, one line per operation: the
// client's name for it, method, path, the query keys after "token" and "accountId" (in the order
// the address carries them) with the kind of value each carries, the body form and the answer.
// The client's request component builds every address from it, the realm's router registers
// every route from it, and the tests walk it. Adding an operation is one row here plus its
// handler on each side.
#include <string_view>
#include <vector>

namespace velmora::protocol {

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
// The row of that name, or null.
const Operation* FindOperation(std::string_view name);
// The row of that name; throws std::logic_error naming it when the table has none (a caller
// naming an operation that was never added).
const Operation& Op(std::string_view name);

// "GET" or "POST".
const char* MethodName(Method method);

// True when `value` is a valid text of that kind.
bool ValidValue(ValueKind kind, std::string_view value);

}  // namespace velmora::protocol
