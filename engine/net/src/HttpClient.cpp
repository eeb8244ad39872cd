#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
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

using Clock = std::chrono::steady_clock;

// A download to a file reads this much per socket event (the library's default is 16 KiB).
constexpr long kDownloadBufferBytes = 512 * 1024;

struct Transfer {
  HttpClient::RequestId id = 0;
  HttpRequest request;
  HttpClient::Callback callback;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string received;
  std::uint64_t receivedBytes = 0;
  std::array<char, CURL_ERROR_SIZE> error{};
  bool tooLarge = false;
  bool refusedByCheck = false;
  // "scheme://host:port" of the address, for the connection limit; set while in the library.
  std::string host;
  bool added = false;
  // The saved body: the open file, and why writing it failed.
  int file = -1;
  bool fileCreated = false;
  bool keepFile = false;
  std::string fileProblem;
  // Set once the transfer has finished; the callback is still to be called.
  std::optional<HttpResponse> result;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    Detach();
    CloseFile();
    if (fileCreated && !keepFile) {
      std::error_code ignored;
      std::filesystem::remove(request.saveTo, ignored);
    }
  }

  bool SavesToFile() const { return !request.saveTo.empty(); }

  void Detach() {
    if (easy != nullptr) {
      if (multi != nullptr && added) curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      easy = nullptr;
    }
    if (headers != nullptr) {
      curl_slist_free_all(headers);
      headers = nullptr;
    }
  }

  bool OpenFile() {
    file = ::open(request.saveTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
      fileProblem =
          "the answer cannot be saved to " + request.saveTo.string() + ": " + std::strerror(errno);
      return false;
    }
    fileCreated = true;
    return true;
  }

  bool WriteFile(const char* data, std::size_t bytes) {
    while (bytes > 0) {
      const ssize_t written = ::write(file, data, bytes);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        fileProblem = "the answer could not be written to " + request.saveTo.string() + ": " +
                      std::strerror(errno);
        return false;
      }
      data += written;
      bytes -= static_cast<std::size_t>(written);
    }
    return true;
  }

  bool CloseFile() {
    if (file < 0) return true;
    const bool closed = ::close(file) == 0;
    file = -1;
    if (!closed && fileProblem.empty()) {
      fileProblem = "the answer could not be saved to " + request.saveTo.string();
    }
    return closed;
  }

  std::string TooLargeText() const {
    return "the answer is larger than " + std::to_string(request.maxResponseBytes) +
           " bytes and was refused";
  }
};

// What the connection limit counts by: the scheme and authority of the address, in lower case.
std::string HostOf(std::string_view url) {
  const auto scheme = url.find("://");
  const std::size_t from = scheme == std::string_view::npos ? 0 : scheme + 3;
  const auto end = url.find_first_of("/?#", from);
  std::string key(url.substr(0, end == std::string_view::npos ? url.size() : end));
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Whether the body now arriving belongs to an answer that is saved to a file (below 400).
bool SavedAnswer(Transfer& t) {
  if (!t.SavesToFile()) return false;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  return status < 400;
}

size_t OnBodyData(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer == nullptr) return 0;
  if (transfer->receivedBytes + bytes > transfer->request.maxResponseBytes) {
    transfer->tooLarge = true;
    return 0;  // anything but `bytes` aborts the transfer
  }
  transfer->receivedBytes += bytes;
  if (!SavedAnswer(*transfer)) {
    transfer->received.append(data, bytes);
    return bytes;
  }
  if (transfer->file < 0 && !transfer->OpenFile()) return 0;
  if (!transfer->WriteFile(data, bytes)) return 0;
  if (transfer->request.onBodyBytes) transfer->request.onBodyBytes(std::string_view(data, bytes));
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
  if (t.SavesToFile()) curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kDownloadBufferBytes);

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
  if (t.SavesToFile()) {
    // An answer with an empty body still leaves its (empty) file.
    if (code == CURLE_OK && response.status < 400 && t.file < 0 && !t.fileCreated) t.OpenFile();
    if (!t.CloseFile() || !t.fileProblem.empty()) {
      response.result = HttpResponse::Result::NetworkError;
      response.error = t.fileProblem;
      return response;
    }
    t.keepFile = code == CURLE_OK && response.status < 400;
  }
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
  HttpClientOptions options;
  CURLM* multi = nullptr;
  int epoll = -1;
  // When the library wants to be called back on its timer; none while it wants no call.
  std::optional<Clock::time_point> timerDue;
  std::unordered_map<RequestId, std::unique_ptr<Transfer>> transfers;
  // Finished transfers in the order they finished, waiting for their callbacks.
  std::deque<RequestId> finished;
  RequestId nextId = 1;
  // Transfers saving to a file that have not finished yet.
  int downloads = 0;
  // Requests in the library per host, and those waiting for their host to have room (in the
  // order they were sent). The library never sees more than the limit, so a burst of requests
  // costs it nothing until their turn.
  std::unordered_map<std::string, long> inLibrary;
  std::unordered_map<std::string, std::deque<RequestId>> waiting;
  bool closed = false;

  explicit Core(HttpClientOptions o)
      : options(o), multi(curl_multi_init()), epoll(::epoll_create1(EPOLL_CLOEXEC)) {
    if (multi == nullptr) return;
    if (epoll < 0) {
      engine::log::Error("HTTP requests cannot be watched ({}); none will be sent.",
                         std::strerror(errno));
      curl_multi_cleanup(multi);
      multi = nullptr;
      return;
    }
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Core::OnSocket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Core::OnTimer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, options.maxConnectionsPerHost);
  }
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;
  ~Core() {
    transfers.clear();
    // The library closes its cached connections here and reports them to OnSocket.
    if (multi != nullptr) curl_multi_cleanup(multi);
    if (epoll >= 0) ::close(epoll);
  }

  // The library says which of a socket's events it waits for.
  static int OnSocket(CURL*, curl_socket_t socket, int what, void* user, void*) {
    auto* core = static_cast<Core*>(user);
    if (core == nullptr || core->epoll < 0) return 0;
    if (what == CURL_POLL_REMOVE) {
      ::epoll_ctl(core->epoll, EPOLL_CTL_DEL, socket, nullptr);  // gone already is fine
      return 0;
    }
    epoll_event event{};
    event.data.fd = socket;
    event.events =
        ((what & CURL_POLL_IN) != 0 ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) != 0 ? EPOLLOUT : 0u);
    if (::epoll_ctl(core->epoll, EPOLL_CTL_MOD, socket, &event) != 0 && errno == ENOENT) {
      ::epoll_ctl(core->epoll, EPOLL_CTL_ADD, socket, &event);
    }
    return 0;
  }

  static int OnTimer(CURLM*, long dueInMs, void* user) {
    auto* core = static_cast<Core*>(user);
    if (core == nullptr) return 0;
    if (dueInMs < 0) {
      core->timerDue.reset();
    } else {
      core->timerDue = Clock::now() + std::chrono::milliseconds(dueInMs);
    }
    return 0;
  }

  void Cancel(RequestId id) {
    const auto it = transfers.find(id);
    if (it == transfers.end()) return;
    if (it->second->SavesToFile() && !it->second->result) --downloads;
    std::unique_ptr<Transfer> gone = std::move(it->second);
    transfers.erase(it);
    const bool freed = gone->added;
    const std::string host = gone->host;
    gone.reset();  // leaves the library
    if (freed) Leave(host);
  }

  // Hands the transfer to the library, or makes it wait for its host to have room.
  void Enter(Transfer& t) {
    long& used = inLibrary[t.host];
    if (used >= options.maxConnectionsPerHost) {
      waiting[t.host].push_back(t.id);
      return;
    }
    if (curl_multi_add_handle(multi, t.easy) != CURLM_OK) {
      Fail(t, "the HTTP transfer could not be started");
      return;
    }
    t.added = true;
    ++used;
  }

  void Fail(Transfer& t, std::string problem) {
    engine::log::Error("HTTP request not sent: {}", problem);
    t.Detach();
    if (t.SavesToFile()) --downloads;
    t.result = NetworkError(std::move(problem));
    finished.push_back(t.id);
  }

  // A transfer of this host left the library: the next one waiting takes its place.
  void Leave(const std::string& host) {
    if (auto it = inLibrary.find(host); it != inLibrary.end() && --it->second <= 0) {
      inLibrary.erase(it);
    }
    auto queue = waiting.find(host);
    while (queue != waiting.end() && !queue->second.empty()) {
      const RequestId next = queue->second.front();
      queue->second.pop_front();
      const auto t = transfers.find(next);
      if (t == transfers.end()) continue;  // cancelled while it waited
      Enter(*t->second);
      break;
    }
    if (queue != waiting.end() && queue->second.empty()) waiting.erase(queue);
  }

  Progress ProgressOf(RequestId id) const {
    auto it = transfers.find(id);
    if (it == transfers.end() || it->second->result) return {};
    Progress p;
    p.received = it->second->receivedBytes;
    curl_off_t length = -1;
    if (it->second->easy != nullptr &&
        curl_easy_getinfo(it->second->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
            CURLE_OK) {
      p.total = length;
    }
    return p;
  }

  void RunTimerIfDue() {
    if (!timerDue || Clock::now() < *timerDue) return;
    timerDue.reset();  // the library sets the next one while it runs
    int running = 0;
    curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
  }

  static constexpr int kLook = 256;
  static constexpr int kQuickLooks = 8;
  // Looking again stops after this long, so a burst of answers spreads over frames.
  static constexpr auto kQuickLookTime = std::chrono::microseconds(500);

  // One look at the sockets, waiting up to waitMs for one to be ready: hands every ready one to
  // the library. Returns how many were ready, more than kLook when the look was full.
  int RunReadySockets(int waitMs) {
    std::array<epoll_event, kLook> events{};
    const int ready = ::epoll_wait(epoll, events.data(), kLook, waitMs);
    for (int i = 0; i < ready; ++i) {
      const epoll_event& event = events[static_cast<std::size_t>(i)];
      const int flags = ((event.events & EPOLLIN) != 0 ? CURL_CSELECT_IN : 0) |
                        ((event.events & EPOLLOUT) != 0 ? CURL_CSELECT_OUT : 0) |
                        ((event.events & (EPOLLERR | EPOLLHUP)) != 0 ? CURL_CSELECT_ERR : 0);
      int running = 0;
      curl_multi_socket_action(multi, event.data.fd, flags, &running);
    }
    return ready < 0 ? 0 : (ready == kLook ? kLook + 1 : ready);
  }

  void Advance() {
    if (multi == nullptr || transfers.empty()) return;
    const auto start = Clock::now();
    int ready = 0;
    bool flowing = false;
    for (int look = 0;; ++look) {
      RunTimerIfDue();
      // While a download's data flows, the pump stays for its budget and waits a little whenever
      // the next piece has not come yet, so the download moves at the network's speed, not the
      // frames'. A download that stalls costs a frame nothing.
      ready = RunReadySockets(flowing && ready == 0 ? 1 : 0);
      flowing = flowing || ready > 0;
      RunTimerIfDue();
      CollectFinished();
      // Level-triggered: sockets left over from a full look come first in the next one. A
      // transfer that moved may be ready for its next step at once (a connection made, a request
      // sent and already answered), so another look follows while sockets were ready.
      if (ready > 0 && look < kQuickLooks && Clock::now() - start < kQuickLookTime) continue;
      if (downloads == 0 || !flowing || Clock::now() - start >= options.downloadBudget) break;
    }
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
      if (transfer->SavesToFile()) --downloads;
      finished.push_back(transfer->id);
      if (transfer->added) {
        transfer->added = false;
        Leave(transfer->host);
      }
    }
  }

  // Calls back for the transfers that had finished when it began, oldest first, until the
  // budget is spent. Requests sent by a callback are called back by a later Pump at the earliest.
  void Deliver(const std::shared_ptr<Core>& self) {
    const auto start = Clock::now();
    std::size_t due = finished.size();
    for (std::size_t delivered = 0; due > 0 && !finished.empty(); --due) {
      if (self->closed) return;
      if (delivered > 0 && Clock::now() - start >= options.callbackBudget) return;
      const RequestId id = finished.front();
      finished.pop_front();
      const auto it = transfers.find(id);
      if (it == transfers.end()) continue;  // cancelled by an earlier callback
      std::unique_ptr<Transfer> transfer = std::move(it->second);
      transfers.erase(it);
      ++delivered;
      if (transfer->callback && transfer->result) {
        transfer->callback(std::move(*transfer->result));
      }
    }
  }
};

HttpClient::HttpClient(HttpClientOptions options)
    : core_((EnsureCurlInitialised(), std::make_shared<Core>(options))) {}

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

  transfer->host = HostOf(transfer->request.url);
  if (transfer->SavesToFile()) ++core_->downloads;
  Transfer& t = *transfer;
  core_->transfers.emplace(id, std::move(transfer));
  std::string problem =
      core_->multi == nullptr ? "the HTTP library could not be started" : Configure(t);
  if (problem.empty()) {
    core_->Enter(t);
  } else {
    core_->Fail(t, std::move(problem));
  }
  return id;
}

void HttpClient::Cancel(RequestId id) {
  core_->Cancel(id);
}

void HttpClient::Pump() {
  // Held for the whole pump: a callback may destroy the client.
  const std::shared_ptr<Core> core = core_;
  core->Advance();
  core->Deliver(core);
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
