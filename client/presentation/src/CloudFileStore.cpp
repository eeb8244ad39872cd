/*
 * Asks the file store for the download address of a stored path and turns the finished request
 * into an Answer: an address, a failure with its text, or a cancellation. GetDownloadUrl only
 * starts the request; the caller waits for it and then passes it to Read, which hands a good body
 * to ReadUrl.
 */
#include "client/presentation/CloudFileStore.h"

#include "engine/net/Query.h"
#include "protocol/CloudAnswers.h"
#include "protocol/CloudRoutes.h"

namespace velmora {

CloudFileStore::CloudFileStore(engine::net::HttpClient& http, std::string baseURL)
    : http_(http), baseURL_(std::move(baseURL)) {
  while (!baseURL_.empty() && baseURL_.back() == '/') baseURL_.pop_back();
}

std::shared_ptr<engine::net::HttpOperation> CloudFileStore::GetDownloadUrl(std::string_view path) {
  return http_.Get(baseURL_ + std::string(velmora::protocol::Cloud("downloadUrl").path) +
                   "?path=" + engine::net::PercentEncode(path));
}

CloudFileStore::Answer CloudFileStore::Read(const engine::net::HttpOperation& operation) {
  Answer answer;
  // Checked first, so a cancelled request is not reported as a failure.
  if (operation.isCancelled()) {
    answer.kind = Answer::Kind::Cancelled;
    return answer;
  }
  const engine::net::HttpResponse& r = operation.response();
  if (!r.Ok()) {
    answer.error = r.error.empty() ? "no answer" : r.error;
    // Only an HTTP error adds its body, cut to 200 bytes.
    if (!r.body.empty() && r.result == engine::net::HttpResponse::Result::HttpError) {
      answer.error += ": " + r.body.substr(0, 200);
    }
    return answer;
  }
  return ReadUrl(r.body);
}

CloudFileStore::Answer CloudFileStore::ReadUrl(std::string_view body) {
  protocol::DownloadAddress address = protocol::ReadDownloadAddress(body);
  Answer answer;
  answer.kind = address.ok ? Answer::Kind::Url : Answer::Kind::Failed;
  answer.url = std::move(address.url);
  answer.error = std::move(address.error);
  return answer;
}

}  // namespace velmora
