/*
 * Decodes the input stream as the record type named by the caller and writes it back encoded. One
 * macro list of records produces both the dispatch chain and the names printed for an unknown
 * type, so the two stay in step. The result is 0 on success and 2 for undecodable text or an
 * unknown type, with the reason on err.
 */
#include <iostream>
#include <iterator>
#include <string>

#include "protocol/Json.h"

namespace velmora {
namespace {

constexpr std::string_view kRecordNames[] = {
#define VELMORA_NAME(R) #R,
    VELMORA_WIRE_RECORDS(VELMORA_NAME)
#undef VELMORA_NAME
};

template <class R>
std::string Roundtrip(const std::string& text, bool list, WriteOptions options) {
  // Tested first, so a list of AuthorizationMSG takes the general list decoder and not the special
  // case below.
  if (list) return EncodeAs(DecodeList<R>(text), options);
  if constexpr (std::is_same_v<R, AuthorizationMSG>) {
    // Read the way the client reads it: enumerations as integers only.
    return EncodeAs(DecodeAuthorization(text), options);
  } else {
    return EncodeAs(Decode<R>(text), options);
  }
}

}  // namespace

int RunWireTool(std::string_view type, bool list, bool ignoreNulls, bool indent, std::istream& in,
                std::ostream& out, std::ostream& err) {
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  WriteOptions options{ignoreNulls, indent};
  try {
// Each record expands to its own `if`, turning the run-time name into a template argument; a match
// returns, so reaching the end means no name matched.
#define VELMORA_DISPATCH(R)                           \
  if (type == #R) {                                   \
    out << Roundtrip<R>(text, list, options) << '\n'; \
    return 0;                                         \
  }
    VELMORA_WIRE_RECORDS(VELMORA_DISPATCH)
#undef VELMORA_DISPATCH
  } catch (const DecodeError& error) {
    err << error.what() << '\n';
    return 2;
  }
  err << "unknown record type \"" << type << "\"; known types:";
  for (std::string_view name : kRecordNames) err << ' ' << name;
  err << '\n';
  return 2;
}

}  // namespace velmora
