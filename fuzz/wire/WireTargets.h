// Layout of a wire fuzzer input, shared by the fuzzer and the seed writer.
//
// Byte 0 picks the target (modulo the number of targets): a record type, then the simpler
// readers. Byte 1 picks the shape and the write switches. The rest is the JSON text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/Records.h"

namespace velmora::fuzz {

#define VELMORA_FUZZ_NAME(R) #R,
inline constexpr std::array kRecordNames = {VELMORA_WIRE_RECORDS(VELMORA_FUZZ_NAME)};
#undef VELMORA_FUZZ_NAME

// Targets after the records.
enum class Extra : std::size_t { Authorization, Bool, Int32, Int64, DateTime, IntList, Count };
inline constexpr std::size_t kTargetCount = kRecordNames.size() + std::size_t(Extra::Count);

// Shapes a record is decoded as (mode bits 0-1).
enum class Shape : unsigned { Record, List, Map, MapOfLists };

inline constexpr unsigned kShapeMask = 3;
inline constexpr unsigned kIgnoreNulls = 4;
inline constexpr unsigned kIndent = 8;

// Index of a record target by name; kTargetCount when there is none.
inline std::size_t RecordTarget(std::string_view name) {
  for (std::size_t i = 0; i < kRecordNames.size(); ++i) {
    if (kRecordNames[i] == name) return i;
  }
  return kTargetCount;
}

inline std::size_t ExtraTarget(Extra extra) {
  return kRecordNames.size() + std::size_t(extra);
}

inline std::string MakeInput(std::size_t target, unsigned mode, std::string_view json) {
  std::string input;
  input += static_cast<char>(target);
  input += static_cast<char>(mode);
  input += json;
  return input;
}

}  // namespace velmora::fuzz
