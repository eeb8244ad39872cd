#pragma once
// The answers of the cloud routes the client reads itself, apart from any HTTP stack so that
// they can be read (and fuzzed) on their own.
#include <string>
#include <string_view>

namespace velmora::protocol {

// The file store's answer to "downloadUrl": {"url": "..."}.
struct DownloadAddress {
  bool ok = false;
  std::string url;    // when ok
  std::string error;  // otherwise: why the body is no address, for the log
};

// Never throws; a body that is not JSON, nested too deep or without a text "url" is no address.
DownloadAddress ReadDownloadAddress(std::string_view body);

}  // namespace velmora::protocol
