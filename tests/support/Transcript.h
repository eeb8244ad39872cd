#pragma once
// What the recording peers saw, appended to the file VELMORA_PEER_TRANSCRIPT
// names (with ".<process id>" added) when that environment variable is set: one line per request or
// frame, prefixed by the peer kind and with the bytes escaped (\n, \r, \\, other control bytes as
// \xNN). Comparing two transcripts of the same tests shows whether a change altered what the client
// puts on the wire. Thread-safe.
#include <string_view>

namespace velmora_test {

void AppendToTranscript(std::string_view kind, std::string_view bytes);

}  // namespace velmora_test
