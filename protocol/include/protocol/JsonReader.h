// The one reader for JSON that comes from outside the process: request bodies and socket frames
// on the realm, cloud answers on the client. It builds a RapidJSON document like Document::Parse
// but refuses nesting deeper than a limit before the recursive parser descends further, so a
// text of many thousand "[" ends as an error instead of exhausting the stack.
//
// Pure; may be called from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace velmora {

// Deep enough for every record of the game (a battle with its teams, fighters, equipment and
// skills stays below 16), far below what the parser's recursion can stand.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Reads `text` as one JSON value into `out`. On failure returns false, leaves `out` null and sets
// `why` to a reason fit for a log line or a 400 answer ("invalid JSON at offset 3: ...",
// "nesting deeper than 256 levels at offset 256").
bool ReadJson(std::string_view text, rapidjson::Document& out, std::string& why,
              std::size_t maxDepth = kMaxJsonDepth);

}  // namespace velmora
