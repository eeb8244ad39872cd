// JSON form of the wire records.
//
// Reading: a key is matched exactly first and otherwise without regard to letter case; keys that
// match no field are ignored; a missing key leaves the field at its default. An enumeration is
// read from its member name or its integer value. Anything else that does not fit the expected
// type throws DecodeError, whose message names the record, the key and what was found.
//
// Writing: fields in declaration order; value fields always; null strings, records, lists, maps
// and empty optionals as null, or left out with ignoreNulls.
//
// Functions are pure and may be called from any thread.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "protocol/Records.h"

namespace velmora {

class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WriteOptions {
  bool ignoreNulls = false;
  bool indent = false;
};

// Decodes json as T. T is, for every record R: Ptr<R>, List<Ptr<R>>, Map<Ptr<R>> or
// Map<List<Ptr<R>>>; or List<std::int32_t>. An empty text and "null" give an absent value.
template <class T>
T DecodeAs(std::string_view json);

template <class R>
Ptr<R> Decode(std::string_view json) {
  return DecodeAs<Ptr<R>>(json);
}
template <class R>
List<Ptr<R>> DecodeList(std::string_view json) {
  return DecodeAs<List<Ptr<R>>>(json);
}

// An answer that is a bare boolean: "true" or "false" in any letter case.
bool DecodeBool(std::string_view text);
// An answer that is a bare decimal integer.
std::int32_t DecodeInt32(std::string_view text);
std::int64_t DecodeInt64(std::string_view text);

// The token exchange's answer, read by the simpler reader that takes enumerations only as integers.
Ptr<AuthorizationMSG> DecodeAuthorization(std::string_view json);

// Encodes value. T is any record R, Ptr<R>, List<Ptr<R>>, List<std::int32_t> or std::string
// (a JSON string).
template <class T>
std::string EncodeAs(const T& value, WriteOptions options = {});

template <class R>
std::string Encode(const R& record, WriteOptions options = {}) {
  return EncodeAs<R>(record, options);
}

// ISO 8601 date-time text, as written on the wire ("2024-05-01T12:30:00Z", milliseconds when set).
std::string FormatDateTime(DateTime time);
// Accepts a date, optionally followed by a time (seconds and fraction optional) and a zone
// (Z or +hh:mm); a time without zone is taken as UTC.
std::optional<DateTime> ParseDateTime(std::string_view text);

// The wire tool: decodes standard input as the record named type (or a list of it) and writes it
// back with the given switches. Returns 0, or 2 with the decoding error written to err.
int RunWireTool(std::string_view type, bool list, bool ignoreNulls, bool indent, std::istream& in,
                std::ostream& out, std::ostream& err);

}  // namespace velmora
