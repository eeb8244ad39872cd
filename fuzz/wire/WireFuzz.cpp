// Feeds arbitrary bytes to every decoder of the wire codec. Whatever decodes is encoded again, with
// and without the write switches, and each encoding must decode to the same value. The only
// failure a decoder may report is DecodeError; anything else aborts the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "WireTargets.h"
#include "protocol/Json.h"

namespace velmora::fuzz {
namespace {

// The views need not end in a zero byte, so each is printed with an explicit length. The abort is
// what turns a mismatch into a failed run.
[[noreturn]] void Fail(const char* what, std::string_view first, std::string_view second) {
  std::fprintf(stderr, "%s\n  first:  %.*s\n  second: %.*s\n", what, int(first.size()),
               first.data(), int(second.size()), second.data());
  std::abort();
}

// Equal values have equal full encodings: the full form writes every field.
template <class T>
void CheckRoundTrip(const T& value, WriteOptions options) {
  // Values are compared through their encoded text, so T needs no equality operator of its own.
  const std::string full = EncodeAs<T>(value);
  const std::string chosen = EncodeAs<T>(value, options);
  for (const std::string* text : {&full, &chosen}) {
    T again{};
    try {
      again = DecodeAs<T>(*text);
    } catch (const DecodeError& error) {
      // The text came from the encoder itself, so a DecodeError here is a failure, unlike one
      // raised by the fuzzer's raw input.
      Fail("an encoding does not decode", *text, error.what());
    }
    // Both texts are held against the full form. One written without nulls must therefore decode
    // to a value whose full encoding has those nulls again.
    std::string back = EncodeAs<T>(again);
    if (back != full) Fail("the decoded encoding differs", full, back);
  }
}

// Checks the values one at a time and leaves the keys out; an absent map has nothing to check.
template <class V>
void CheckMapValues(const std::optional<OrderedMap<V>>& map, WriteOptions options) {
  if (!map) return;
  for (const auto& [key, value] : *map) CheckRoundTrip<V>(value, options);
}

template <class R>
void FuzzRecord(unsigned mode, std::string_view json) {
  WriteOptions options{.ignoreNulls = (mode & kIgnoreNulls) != 0, .indent = (mode & kIndent) != 0};
  try {
    // The mask leaves 0 to 3, so one of the four cases is always taken. Mode 6, for example, is 2
    // plus 4: a Map with ignoreNulls set.
    switch (Shape(mode & kShapeMask)) {
      case Shape::Record:
        CheckRoundTrip(DecodeAs<Ptr<R>>(json), options);
        break;
      case Shape::List:
        CheckRoundTrip(DecodeAs<List<Ptr<R>>>(json), options);
        break;
      case Shape::Map:
        CheckMapValues(DecodeAs<Map<Ptr<R>>>(json), options);
        break;
      case Shape::MapOfLists:
        CheckMapValues(DecodeAs<Map<List<Ptr<R>>>>(json), options);
        break;
    }
  } catch (const DecodeError&) {
  }
}

// Makes the same check as CheckRoundTrip, but reads through DecodeAuthorization both times instead
// of DecodeAs.
void FuzzAuthorization(unsigned mode, std::string_view json) {
  Ptr<AuthorizationMSG> message;
  try {
    message = DecodeAuthorization(json);
  } catch (const DecodeError&) {
    return;
  }
  WriteOptions options{.ignoreNulls = (mode & kIgnoreNulls) != 0, .indent = (mode & kIndent) != 0};
  std::string full = EncodeAs(message), chosen = EncodeAs(message, options);
  for (const std::string* text : {&full, &chosen}) {
    std::string back;
    try {
      back = EncodeAs(DecodeAuthorization(*text));
    } catch (const DecodeError& error) {
      Fail("an encoding does not decode", *text, error.what());
    }
    if (back != full) Fail("the decoded encoding differs", full, back);
  }
}

// Only the value has to survive, not the text: " 7 ", if accepted, is written back as "7" and must
// decode to 7 again.
template <class N>
void FuzzInteger(N (*decode)(std::string_view), std::string_view text) {
  N value{};
  try {
    value = decode(text);
  } catch (const DecodeError&) {
    return;
  }
  std::string written = std::to_string(value);
  if (decode(written) != value) Fail("an integer does not read back", text, written);
}

// ParseDateTime reports a rejection as an empty optional, not as an exception. The second parse
// must give an equal time, while the written text may differ from the input.
void FuzzDateTime(std::string_view text) {
  std::optional<DateTime> time = ParseDateTime(text);
  if (!time) return;
  std::string written = FormatDateTime(*time);
  std::optional<DateTime> again = ParseDateTime(written);
  if (!again || *again != *time) Fail("a date-time does not read back", text, written);
}

using RecordFuzzer = void (*)(unsigned, std::string_view);
#define VELMORA_FUZZ_ENTRY(R) &FuzzRecord<R>,
// Built from the same record list as kRecordNames, so one index picks matching entries in both.
constexpr RecordFuzzer kRecordFuzzers[] = {VELMORA_WIRE_RECORDS(VELMORA_FUZZ_ENTRY)};
#undef VELMORA_FUZZ_ENTRY

}  // namespace
}  // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora::fuzz;
  // Two header bytes are required; an input of exactly two bytes carries an empty text.
  if (size < 2) return 0;
  std::size_t target = data[0] % kTargetCount;
  unsigned mode = data[1];
  std::string_view json(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (target < kRecordNames.size()) {
    kRecordFuzzers[target](mode, json);
    return 0;
  }
  try {
    switch (Extra(target - kRecordNames.size())) {
      case Extra::Authorization:
        FuzzAuthorization(mode, json);
        break;
      case Extra::Bool:
        // The result is dropped: this target only shows that nothing but DecodeError is thrown.
        velmora::DecodeBool(json);
        break;
      case Extra::Int32:
        FuzzInteger<std::int32_t>(&velmora::DecodeInt32, json);
        break;
      case Extra::Int64:
        FuzzInteger<std::int64_t>(&velmora::DecodeInt64, json);
        break;
      case Extra::DateTime:
        FuzzDateTime(json);
        break;
      case Extra::IntList:
        // Default write options are passed, so the mode byte has no effect on this target.
        CheckRoundTrip(velmora::DecodeAs<velmora::List<std::int32_t>>(json),
                       velmora::WriteOptions{});
        break;
      // Cannot be reached, since the modulo keeps the target below kTargetCount.
      case Extra::Count:
        break;
    }
  } catch (const velmora::DecodeError&) {
  }
  return 0;
}
