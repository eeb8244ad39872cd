// Feeds arbitrary bytes to the client's readers of cloud answers: the cloud services' answer
// reader (with a successful and a failed status) and the file store's address reader. Either
// gives an answer or a failure with a reason; anything else (a crash, a sanitizer report, an
// answer that is both) aborts the run.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../../services/src/CloudRequest.h"
#include "protocol/CloudAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  for (const bool ok : {true, false}) {
    const services::detail::CloudAnswer a = services::detail::ReadAnswer(ok ? 200 : 400, ok, body);
    if (a.ok != a.message.empty() || (a.ok && !a.json.IsObject()) || (!ok && a.ok)) std::abort();
    if (!a.ok && a.code.empty()) std::abort();
  }
  const velmora::protocol::DownloadAddress address = velmora::protocol::ReadDownloadAddress(body);
  if (address.ok == !address.error.empty()) std::abort();
  return 0;
}
