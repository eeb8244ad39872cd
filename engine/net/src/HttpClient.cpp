#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "TlsVerify.h"
#include "engine/log/Log.h"

namespace engine::net {

namespace {

void EnsureCurlInitialised() {
  struct Global {
    Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~Global() { curl_global_cleanup(); }
  };
  static Global global;
}

// Where a TLS context keeps the transfer whose certificate check it runs.
int TransferIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

HttpResponse NetworkError(std::string text) {
  HttpResponse response;
  response.result = HttpResponse::Result::NetworkError;
  response.error = std::move(text);
  return response;
}

struct Transfer {
  HttpClient::RequestId id = 0;
  HttpRequest request;
  HttpClient::Callback callback;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string received;
  std::array<char, CURL_ERROR_SIZE> error{};
  bool tooLarge = false;
  bool refusedByCheck = false;
  // Set once the transfer has finished; the callback is still to be called.
  std::optional<HttpResponse> result;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { Detach(); }

  void Detach() {
    if (easy != nullptr) {
      if (multi != nullptr) curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      easy = nullptr;
    }
    if (headers != nullptr) {
      curl_slist_free_all(headers);
      headers = nullptr;
    }
  }

  std::string TooLargeText() const {
    return "the answer is larger than " + std::to_string(request.maxResponseBytes) +
           " bytes and was refused";
  }
};

size_t OnBodyData(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer == nullptr) return 0;
  if (transfer->received.size() + bytes > transfer->request.maxResponseBytes) {
    transfer->tooLarge = true;
    return 0;  // anything but `bytes` aborts the transfer
  }
  transfer->received.append(data, bytes);
  return bytes;
}

int OnVerifyCertificate(int, X509_STORE_CTX* store) {
  auto* ssl =
      static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  if (ssl == nullptr) return 0;
  auto* transfer =
      static_cast<Transfer*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), TransferIndex()));
  if (transfer == nullptr) return 0;
  const bool accepted = detail::VerifyLeafWithCheck(store, transfer->request.certificateCheck);
  if (!accepted) transfer->refusedByCheck = true;
  return accepted ? 1 : 0;
}

CURLcode OnTlsContext(CURL*, void* context, void* user) {
  auto* ctx = static_cast<SSL_CTX*>(context);
  if (ctx == nullptr || SSL_CTX_set_ex_data(ctx, TransferIndex(), user) != 1) {
    return CURLE_SSL_CERTPROBLEM;
  }
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &OnVerifyCertificate);
  return CURLE_OK;
}

// Returns what is wrong with the request, or an empty text when it is ready to go.
std::string Configure(Transfer& t) {
  t.easy = curl_easy_init();
  if (t.easy == nullptr) return "could not create an HTTP transfer";
  CURL* e = t.easy;
  const HttpRequest& r = t.request;
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error.data());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBodyData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxResponseBytes));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout.count()));

  bool hasContentType = false;
  for (const auto& [name, value] : r.headers) {
    if (name.empty() || name.find(':') != std::string::npos || HasLineBreakOrNul(name) ||
        HasLineBreakOrNul(value)) {
      return "the request header \"" + name + "\" is malformed; request not sent";
    }
    if (curl_strequal(name.c_str(), "Content-Type") != 0) hasContentType = true;
    // "Name;" is how the library sends a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    t.headers = curl_slist_append(t.headers, line.c_str());
  }
  if (r.method == HttpMethod::Post) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    // No form content type of the library's own, and no waiting for "100 Continue".
    if (!hasContentType) t.headers = curl_slist_append(t.headers, "Content-Type:");
    t.headers = curl_slist_append(t.headers, "Expect:");
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

  if (r.certificateCheck) {
    if (curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &OnTlsContext) != CURLE_OK) {
      return "this HTTP library cannot run a certificate check; request not sent";
    }
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t);
    // The check replaces the chain and host name checks, and must see every handshake: no
    // resumed sessions, no connection shared with other requests.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  }
  return {};
}

HttpResponse Outcome(Transfer& t, CURLcode code) {
  HttpResponse response;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &response.status);
  if (code == CURLE_OK) {
    response.body = std::move(t.received);
    if (response.status >= 400) {
      response.result = HttpResponse::Result::HttpError;
      response.error = "HTTP error " + std::to_string(response.status);
    } else {
      response.result = HttpResponse::Result::Success;
    }
    return response;
  }
  response.result = HttpResponse::Result::NetworkError;
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    response.error = t.TooLargeText();
  } else if (t.refusedByCheck) {
    response.error = "the server's certificate was refused by the certificate check";
  } else if (t.error[0] != '\0') {
    response.error = t.error.data();
  } else {
    response.error = curl_easy_strerror(code);
  }
  return response;
}

}  // namespace

struct HttpClient::Core {
  CURLM* multi = nullptr;
  std::unordered_map<RequestId, std::unique_ptr<Transfer>> transfers;
  // Finished transfers in the order they finished, waiting for their callbacks.
  std::vector<RequestId> finished;
  RequestId nextId = 1;
  bool closed = false;

  Core() : multi(curl_multi_init()) {}
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;
  ~Core() {
    transfers.clear();
    if (multi != nullptr) curl_multi_cleanup(multi);
  }

  void Cancel(RequestId id) { transfers.erase(id); }

  Progress ProgressOf(RequestId id) const {
    auto it = transfers.find(id);
    if (it == transfers.end() || it->second->result) return {};
    Progress p;
    p.received = it->second->received.size();
    curl_off_t length = -1;
    if (it->second->easy != nullptr &&
        curl_easy_getinfo(it->second->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
            CURLE_OK) {
      p.total = length;
    }
    return p;
  }

  // curl_multi_perform visits every transfer; with many waiting for answers that costs far more
  // than one poll of their sockets. Perform only when a socket is ready or a timer is due (the
  // library also uses a due timer for data it has buffered itself).
  bool HasWork() {
    long dueInMs = -1;
    if (curl_multi_timeout(multi, &dueInMs) != CURLM_OK || dueInMs == 0) return true;
    int ready = 0;
    if (curl_multi_wait(multi, nullptr, 0, 0, &ready) != CURLM_OK) return true;
    return ready > 0;
  }

  void CollectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* transfer = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
      if (transfer == nullptr) continue;
      const CURLcode code = message->data.result;  // `message` is gone once the handle is removed
      transfer->result = Outcome(*transfer, code);
      transfer->Detach();
      finished.push_back(transfer->id);
    }
  }
};

HttpClient::HttpClient() : core_(std::make_shared<Core>()) {
  EnsureCurlInitialised();
}

HttpClient::~HttpClient() {
  core_->closed = true;
  core_->transfers.clear();
  core_->finished.clear();
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Callback callback) {
  auto transfer = std::make_unique<Transfer>();
  const RequestId id = core_->nextId++;
  transfer->id = id;
  transfer->request = std::move(request);
  transfer->callback = std::move(callback);
  transfer->multi = core_->multi;

  std::string problem =
      core_->multi == nullptr ? "the HTTP library could not be started" : Configure(*transfer);
  if (problem.empty() && curl_multi_add_handle(core_->multi, transfer->easy) != CURLM_OK) {
    problem = "the HTTP transfer could not be started";
  }
  if (!problem.empty()) {
    engine::log::Error("HTTP request not sent: {}", problem);
    transfer->Detach();
    transfer->result = NetworkError(std::move(problem));
    core_->finished.push_back(id);
  }
  core_->transfers.emplace(id, std::move(transfer));
  return id;
}

void HttpClient::Cancel(RequestId id) {
  core_->Cancel(id);
}

void HttpClient::Pump() {
  // Held for the whole pump: a callback may destroy the client.
  const std::shared_ptr<Core> core = core_;
  if (core->multi != nullptr && !core->transfers.empty() && core->HasWork()) {
    int running = 0;
    curl_multi_perform(core->multi, &running);
    core->CollectFinished();
  }
  std::vector<RequestId> finished;
  finished.swap(core->finished);
  for (const RequestId id : finished) {
    if (core->closed) return;
    const auto it = core->transfers.find(id);
    if (it == core->transfers.end()) continue;  // cancelled by an earlier callback
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    core->transfers.erase(it);
    if (transfer->callback && transfer->result) {
      transfer->callback(std::move(*transfer->result));
    }
  }
}

std::size_t HttpClient::Pending() const {
  return core_->transfers.size();
}

HttpClient::Progress HttpClient::GetProgress(RequestId id) const {
  return core_->ProgressOf(id);
}

HttpRequestHandle::HttpRequestHandle(HttpClient& client, HttpClient::RequestId id)
    : core_(client.core_), id_(id) {}

HttpRequestHandle::~HttpRequestHandle() {
  Cancel();
}

HttpRequestHandle::HttpRequestHandle(HttpRequestHandle&& other) noexcept
    : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}

HttpRequestHandle& HttpRequestHandle::operator=(HttpRequestHandle&& other) noexcept {
  if (this != &other) {
    Cancel();
    core_ = std::move(other.core_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void HttpRequestHandle::Cancel() {
  if (id_ != 0) {
    if (const auto core = core_.lock(); core && !core->closed) core->Cancel(id_);
  }
  Release();
}

HttpClient::Progress HttpRequestHandle::progress() const {
  const auto core = core_.lock();
  if (!core) return {};
  return core->ProgressOf(id_);
}

void HttpRequestHandle::Release() {
  id_ = 0;
  core_.reset();
}

}  // namespace engine::net
