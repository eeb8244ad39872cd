#pragma once
// HTTP client on libcurl's multi interface. Requests make progress only inside Pump(), which the
// frame loop calls once per frame on the main thread (register it with Engine::AddPump, and remove
// it before the client goes); every callback is invoked from Pump() on
// that thread, once per request, in the order the answers complete. A callback may send new
// requests, cancel others or destroy the client.
//
// Ownership: the client owns its transfers. Destroying it drops every pending request without a
// callback; so does Cancel(id). Owners that may go away before the answer cancel their request
// (HttpRequestHandle does this on destruction).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/CertificateCheck.h"

namespace engine::net {

enum class HttpMethod { Get, Post };

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
class HttpOperation;

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  // Sent as given. A POST without a "Content-Type" of its own goes without one.
  HttpHeaders headers;
  // The upload buffer of a POST, sent byte for byte (an empty body is sent as Content-Length 0).
  std::string body;
  // Zero: no limit on the whole exchange.
  std::chrono::milliseconds timeout{0};
  // A larger answer is refused as a network error.
  std::size_t maxResponseBytes = 16 * 1024 * 1024;
  // https only; see CertificateCheck.h.
  CertificateCheck certificateCheck;
};

struct HttpResponse {
  enum class Result {
    Success,       // an answer with a status below 400
    NetworkError,  // no usable answer: refused, reset, TLS failure, timeout, answer too large
    HttpError,     // an answer with status 400 or above; its body is kept
  };
  Result result = Result::NetworkError;
  long status = 0;  // 0 when no answer arrived
  std::string body;
  std::string error;  // empty on success

  bool Ok() const { return result == Result::Success; }
};

class HttpClient {
 public:
  using RequestId = std::uint64_t;
  using Callback = std::function<void(HttpResponse)>;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts the request; it goes out on the next Pump(). Never calls back from inside Send.
  RequestId Send(HttpRequest request, Callback callback);
  // The same, awaitable from a routine (HttpOperation.h).
  std::shared_ptr<HttpOperation> Start(HttpRequest request);
  std::shared_ptr<HttpOperation> Get(std::string url, HttpHeaders headers = {});
  std::shared_ptr<HttpOperation> Post(std::string url, std::string body, HttpHeaders headers = {});
  // The request's callback will not be called. Unknown or finished ids are ignored.
  void Cancel(RequestId id);
  // Advances every transfer without blocking and calls back for those that finished.
  void Pump();
  // Requests sent and not yet called back or cancelled.
  std::size_t Pending() const;

  // How far the answer of a pending request has come: bytes received and the length the server
  // announced (-1 while unknown). Zeros for unknown or finished ids.
  struct Progress {
    std::uint64_t received = 0;
    std::int64_t total = -1;
  };
  Progress GetProgress(RequestId id) const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;

  friend class HttpRequestHandle;
};

// Cancels its request when destroyed, and tolerates the client being gone first.
class HttpRequestHandle {
 public:
  HttpRequestHandle() = default;
  HttpRequestHandle(HttpClient& client, HttpClient::RequestId id);
  ~HttpRequestHandle();
  HttpRequestHandle(HttpRequestHandle&& other) noexcept;
  HttpRequestHandle& operator=(HttpRequestHandle&& other) noexcept;

  void Cancel();
  // Forget the request without cancelling it (after its callback has run).
  void Release();
  HttpClient::Progress progress() const;

 private:
  std::weak_ptr<HttpClient::Core> core_;
  HttpClient::RequestId id_ = 0;
};

}  // namespace engine::net
