#pragma once
// HTTP client on libcurl's multi interface, driven through its socket interface: the client
// watches the transfers' sockets with epoll and the library's one timer, so a Pump() touches only
// the transfers whose sockets are ready or whose timer is due, however many wait for answers.
// Requests make progress only inside Pump(), which the frame loop calls once per frame on the main
// thread (register it with Engine::AddPump, and remove it before the client goes); every callback
// is invoked from Pump() on that thread, once per request, in the order the answers complete. A
// callback may send new requests, cancel others or destroy the client.
//
// Frame budget: one Pump() calls back until HttpClientOptions::callbackBudget is spent (at least
// one callback per Pump); the rest are called back, in order, by the next Pumps. While a download
// to a file runs, Pump() keeps reading whatever is ready for up to downloadBudget, so a download's
// speed is not tied to the frame rate. At most maxConnectionsPerHost connections are open to one
// host; requests beyond that wait in the client for a free one (they count as pending).
//
// Ownership: the client owns its transfers. Destroying it drops every pending request without a
// callback; so does Cancel(id). Owners that may go away before the answer cancel their request
// (HttpRequestHandle does this on destruction).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
  // When set, the body of an answer below 400 is written to this file as it arrives instead of
  // being kept in HttpResponse::body (which stays empty); the body of an error answer is kept in
  // memory as usual. The file is created (or emptied) by the first bytes, so it exists after a
  // success even for an empty body; after anything else (a network error, an error status, a
  // cancel) the client removes what it wrote. The folder must exist.
  std::filesystem::path saveTo;
  // Sees each piece of such a saved body as it arrives, in order (to hash it on the way, for
  // example). Called inside Pump(); it must not call into the client.
  std::function<void(std::string_view)> onBodyBytes;
};

struct HttpClientOptions {
  long maxConnectionsPerHost = 8;
  std::chrono::microseconds callbackBudget{2000};
  std::chrono::microseconds downloadBudget{3000};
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

  explicit HttpClient(HttpClientOptions options = {});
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
  // Advances the transfers that are ready without blocking and calls back for those that finished,
  // within the frame budget.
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
