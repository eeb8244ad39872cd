#pragma once
// The shape every request to the game server shares: the address (base address, path, the
// session token and account id, then the operation's own parameters, every value
// percent-encoded), GET or POST with its body and header, the answer handling and the logging.
//
// RunRequest is the routine of one operation. It is started on the caller's component and ends
// with it: leaving the screen ends a pending operation without its answer being handled. The
// answer handler runs on the main thread, in the routine phase of the frame the answer arrived
// in, at most once per request. The session token never reaches the log.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpOperation.h"
#include "engine/net/Query.h"
#include "protocol/Enums.h"
#include "protocol/Json.h"

namespace velmora {

// How the answer text is written to the log.
enum class AnswerLog {
  Text,           // the text alone
  Separator,      // a line of 62 hyphens, then the text
  GetFromServer,  // "Get From Server:" and the text
  GetFriends,     // "GetFriends : " and the text
  None,
};

struct RequestFrame {
  std::string operation;  // the operation's name, for log lines
  engine::net::HttpMethod method = engine::net::HttpMethod::Get;
  std::string path;  // e.g. "/invent/getInvent"
  // The parameters after token and accountId, in order, values as QueryValue writes them.
  engine::net::QueryParams query;
  std::string body;  // POST only; sent byte for byte
  AnswerLog answerLog = AnswerLog::Text;
  bool logBody = false;  // the request body is logged when sent
  // A failed exchange also logs the request body.
  bool logBodyOnFailure = false;
};

// What to do once an answer has been handled.
enum class Next { Done, AskAgain };
using AnswerHandler = std::function<Next(std::string_view text)>;

// Text of a query value: booleans "True"/"False", integers in decimal, enumerations by member
// name, text unchanged.
template <class T>
std::string QueryValue(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_enum_v<T>) {
    return std::string(EnumName(value));
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else {
    return std::string(value);
  }
}

// The address requested, token included (read from the session at this moment; empty before
// sign-in).
std::string OperationAddress(const RequestFrame& frame);
// The address as logged: the same without the token.
std::string LoggedAddress(const RequestFrame& frame);

// The body of an HTTP error answer (the server's refusal and its reason) with its status.
using RefusalHandler = std::function<void(long status, std::string_view body)>;

// Sends the request and hands the answer text to `answer`; sends it again while `answer` asks
// for it. A network error or an HTTP error status is logged and ends the operation, calling
// `failed` when one is given; an HTTP error status calls `refused` instead when one is given.
// An `http` client that is gone ends the operation unsent.
engine::Routine RunRequest(std::weak_ptr<engine::net::HttpClient> http, RequestFrame frame,
                           AnswerHandler answer, std::function<void()> failed = {},
                           RefusalHandler refused = {});

// An operation that ends before sending (its payload could not be made); `why` is logged.
engine::Routine NotSent(std::string operation, std::string why);

// Logs an answer that does not decode as the operation expects. The operation then ends.
void LogUndecodable(std::string_view operation, const DecodeError& error);

// An answer handler that decodes the text with `decode`, then hands the value to `use`. An
// answer that does not decode is logged and ends the operation without `use`.
template <class T, class Decode, class Use>
AnswerHandler Decoding(std::string operation, Decode decode, Use use) {
  return [operation = std::move(operation), decode = std::move(decode),
          use = std::move(use)](std::string_view text) mutable -> Next {
    std::optional<T> value;
    try {
      value.emplace(decode(text));
    } catch (const DecodeError& error) {
      LogUndecodable(operation, error);
      return Next::Done;
    }
    return use(std::move(*value));
  };
}

}  // namespace velmora
