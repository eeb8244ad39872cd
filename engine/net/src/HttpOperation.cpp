/*
 * Wraps a client send in a shared operation whose response callback stores the result, releases
 * the request handle and only then completes. Both the response callback and the cancel handler
 * hold weak references, so neither keeps the operation alive, and each does nothing once its
 * owners have let go. The client's Get and Post only fill in a request and pass it through Start.
 */
#include "engine/net/HttpOperation.h"

#include <algorithm>

namespace engine::net {

std::shared_ptr<HttpOperation> HttpOperation::Start(HttpClient& client, HttpRequest request) {
  auto operation = std::make_shared<HttpOperation>(Key{});
  const std::weak_ptr<HttpOperation> weak = operation;
  const auto id = client.Send(std::move(request), [weak](HttpResponse response) {
    const auto op = weak.lock();
    if (!op) return;
    op->response_ = std::move(response);
    op->request_.Release();
    op->Complete();
  });
  operation->request_ = HttpRequestHandle(client, id);
  operation->SetCancelHandler([weak] {
    if (const auto op = weak.lock()) op->request_.Cancel();
  });
  return operation;
}

std::shared_ptr<HttpOperation> HttpClient::Start(HttpRequest request) {
  return HttpOperation::Start(*this, std::move(request));
}

std::shared_ptr<HttpOperation> HttpClient::Get(std::string url, HttpHeaders headers) {
  return Start({.method = HttpMethod::Get, .url = std::move(url), .headers = std::move(headers)});
}

std::shared_ptr<HttpOperation> HttpClient::Post(std::string url, std::string body,
                                                HttpHeaders headers) {
  return Start({.method = HttpMethod::Post,
                .url = std::move(url),
                .headers = std::move(headers),
                .body = std::move(body)});
}

float HttpOperation::progress() const {
  if (isDone()) return 1.f;
  const HttpClient::Progress p = request_.progress();
  // Without a known total, progress stays 0 until done. 512 of 2048 gives 0.25.
  if (p.total <= 0) return 0.f;
  return std::min(1.f, static_cast<float>(static_cast<double>(p.received) / p.total));
}

}  // namespace engine::net
