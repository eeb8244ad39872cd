#pragma once
// The cloud file store client: turns a path in the game's bucket ("/Itmes/items.manifest") into
// a download address. The store is the realm's cloud emulator at the configuration value
// "cloudURL"; its answer to GET /v1/storage/downloadUrl?path=... is {"url": "..."}.
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/HttpClient.h"
#include "engine/net/HttpOperation.h"

namespace velmora {

class CloudFileStore {
 public:
  struct Answer {
    enum class Kind { Url, Cancelled, Failed };
    Kind kind = Kind::Failed;
    std::string url;    // Kind::Url
    std::string error;  // Kind::Failed: what went wrong, for the log
  };

  CloudFileStore(engine::net::HttpClient& http, std::string baseURL);
  const std::string& baseURL() const { return baseURL_; }

  // The request for a path's address, awaitable from a routine; read it with Read once done.
  std::shared_ptr<engine::net::HttpOperation> GetDownloadUrl(std::string_view path);
  static Answer Read(const engine::net::HttpOperation& operation);
  // The address in a successful answer's body {"url": "..."}; Kind::Failed with the reason when
  // the body is not such an object (not JSON, nested too deep, no text "url").
  static Answer ReadUrl(std::string_view body);

 private:
  engine::net::HttpClient& http_;
  std::string baseURL_;
};

}  // namespace velmora
