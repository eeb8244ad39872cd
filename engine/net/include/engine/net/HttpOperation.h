#pragma once
// An HTTP request awaited from a routine:
//
//   engine::Routine Fetch(engine::net::HttpClient& http) {
//     auto request = http.Get(url);
//     co_await request;
//     if (request->response().Ok()) Use(request->response().body);
//   }
//
// The client's Pump() completes the operation, so the routine continues in the routine phase of
// the frame in which the answer arrived. When the routine's component is disabled or destroyed
// first (or the routine is stopped), the routine ends at the co_await, nothing after it runs, and
// the request is cancelled. Dropping the operation cancels the request too. Main thread only.
#include <memory>

#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"

namespace engine::net {

class HttpOperation : public engine::AsyncOperation {
  struct Key {};

 public:
  explicit HttpOperation(Key) {}

  // Valid once isDone(); a network error until then.
  const HttpResponse& response() const { return response_; }
  // The share of the answer received so far, 0..1: 1 once done, 0 while the length is unknown.
  float progress() const;

 private:
  friend class HttpClient;
  static std::shared_ptr<HttpOperation> Start(HttpClient& client, HttpRequest request);

  HttpResponse response_;
  HttpRequestHandle request_;
};

}  // namespace engine::net
