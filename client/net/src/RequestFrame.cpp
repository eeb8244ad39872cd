/*
 * Sends a game operation over HTTP as a coroutine and hands the answer to callbacks. RunRequest
 * builds two addresses from the frame, one with the session token for the wire and one without it
 * for the log, then sends, waits and reports, repeating while the answer handler asks for more.
 * The token and account id are read from the shared state::FireAuth. NotSent and LogUndecodable
 * only write to the log.
 */
#include "client/net/RequestFrame.h"

#include <algorithm>
#include <cctype>

#include "client/state/Configuration.h"
#include "client/state/GameState.h"
#include "engine/log/Log.h"

namespace velmora {

namespace {

using engine::net::HttpMethod;
using engine::net::HttpResponse;

const std::string kSeparator(62, '-');

// An absent token or id is sent as an empty value, not left out. The frame's own parameters follow
// in their order: three of them with the token make five entries, which the reserve covers.
engine::net::QueryParams SessionQuery(const RequestFrame& frame, bool withToken) {
  engine::net::QueryParams params;
  params.reserve(frame.query.size() + 2);
  if (withToken) params.emplace_back("token", state::FireAuth::VelmoraToken.value_or(""));
  params.emplace_back("accountId", state::FireAuth::id.value_or(""));
  params.insert(params.end(), frame.query.begin(), frame.query.end());
  return params;
}

bool UsesTls(std::string_view address) {
  constexpr std::string_view kScheme = "https://";
  return address.size() >= kScheme.size() &&
         std::equal(kScheme.begin(), kScheme.end(), address.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

std::string_view MethodName(HttpMethod method) {
  return method == HttpMethod::Post ? "POST" : "GET";
}

engine::net::HttpRequest MakeRequest(const RequestFrame& frame, const std::string& address) {
  engine::net::HttpRequest request;
  request.method = frame.method;
  request.url = address;
  // Operations go to the same server as the token exchange and the socket, and are pinned the
  // same way (the check only matters, and only costs a fresh connection, over TLS).
  if (UsesTls(address)) request.certificateCheck = Configuration::CertificatePinCheck();
  if (frame.method == HttpMethod::Post) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = frame.body;
  }
  return request;
}

void LogFailure(const RequestFrame& frame, const std::string& logged,
                const HttpResponse& response) {
  engine::log::Error("{} failed: {} ({} {}); nothing was changed", frame.operation, response.error,
                     MethodName(frame.method), logged);
  if (!response.body.empty()) {
    engine::log::Error("{} answer: {}", frame.operation, response.body);
  }
  if (frame.logBodyOnFailure) {
    engine::log::Error("{} request body: {}", frame.operation, frame.body);
  }
}

void LogAnswer(AnswerLog style, std::string_view text) {
  switch (style) {
    case AnswerLog::Text:
      engine::log::Info(text);
      break;
    case AnswerLog::Separator:
      engine::log::Info(kSeparator);
      engine::log::Info(text);
      break;
    case AnswerLog::GetFromServer:
      engine::log::Info("Get From Server:{}", text);
      break;
    case AnswerLog::GetFriends:
      engine::log::Info("GetFriends : {}", text);
      break;
    case AnswerLog::None:
      break;
  }
}

}  // namespace

std::string OperationAddress(const RequestFrame& frame) {
  if (state::FireAuth::VelmoraToken) engine::log::RegisterSecret(*state::FireAuth::VelmoraToken);
  return engine::net::WithQuery(Configuration::serverURL + frame.path, SessionQuery(frame, true));
}

std::string LoggedAddress(const RequestFrame& frame) {
  return engine::net::WithQuery(Configuration::serverURL + frame.path, SessionQuery(frame, false));
}

// The frame and handlers are taken by value, so the coroutine owns them across its waits. Both
// addresses are built once, before the loop, so a repeated request carries the token and id read
// at the start.
engine::Routine RunRequest(std::weak_ptr<engine::net::HttpClient> http, RequestFrame frame,
                           AnswerHandler answer, std::function<void()> failed,
                           RefusalHandler refused) {
  const std::string address = OperationAddress(frame);
  const std::string logged = LoggedAddress(frame);
  for (;;) {
    std::shared_ptr<engine::net::HttpOperation> request;
    // The client is locked again for each round and released before the wait, so a pending request
    // does not keep its holder alive.
    if (const auto client = http.lock()) {
      engine::log::Info("{} {}", MethodName(frame.method), logged);
      if (frame.logBody) engine::log::Info(frame.body);
      request = client->Start(MakeRequest(frame, address));
    } else {
      engine::log::Error("{} not sent: the network holder is gone", frame.operation);
      co_return;
    }
    co_await request;

    const HttpResponse& response = request->response();
    if (!response.Ok()) {
      LogFailure(frame, logged, response);
      // At most one of the two handlers runs: an HTTP error status goes to refused if it is set,
      // and a failure of another kind, or one without that handler, goes to failed.
      if (refused && response.result == HttpResponse::Result::HttpError) {
        refused(response.status, response.body);
      } else if (failed) {
        failed();
      }
      co_return;
    }
    LogAnswer(frame.answerLog, response.body);
    // Without a handler one answer is enough. A result other than Next::Done sends the same
    // request again.
    if (!answer || answer(response.body) == Next::Done) co_return;
  }
}

engine::Routine NotSent(std::string operation, std::string why) {
  engine::log::Error("{} not sent: {}", operation, why);
  co_return;
}

void LogUndecodable(std::string_view operation, const DecodeError& error) {
  engine::log::Error("{}: the server's answer could not be read ({}); nothing was changed",
                     operation, error.what());
}

}  // namespace velmora
