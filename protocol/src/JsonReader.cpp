/*
 * Parses JSON text into a RapidJSON document while limiting how deeply it may nest. The reader
 * sends its events through a filter that passes them to the document and stops the parse when one
 * more level would exceed the limit. On failure the caller gets a null document and a reason with
 * an offset.
 */
#include "protocol/JsonReader.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace velmora {
namespace {

using rapidjson::SizeType;

// Hands every event to the document being built and counts the open objects and arrays.
class DepthLimit {
 public:
  DepthLimit(rapidjson::Document& doc, std::size_t maxDepth) : doc_(doc), maxDepth_(maxDepth) {}

  bool Null() { return doc_.Null(); }
  bool Bool(bool b) { return doc_.Bool(b); }
  bool Int(int i) { return doc_.Int(i); }
  bool Uint(unsigned u) { return doc_.Uint(u); }
  bool Int64(std::int64_t i) { return doc_.Int64(i); }
  bool Uint64(std::uint64_t u) { return doc_.Uint64(u); }
  bool Double(double d) { return doc_.Double(d); }
  bool RawNumber(const char* s, SizeType n, bool copy) { return doc_.RawNumber(s, n, copy); }
  bool String(const char* s, SizeType n, bool copy) { return doc_.String(s, n, copy); }
  bool Key(const char* s, SizeType n, bool copy) { return doc_.Key(s, n, copy); }
  // Open() runs first, so a refused level never reaches the document, and the false return makes
  // the reader stop.
  bool StartObject() { return Open() && doc_.StartObject(); }
  bool EndObject(SizeType members) { return Close() && doc_.EndObject(members); }
  bool StartArray() { return Open() && doc_.StartArray(); }
  bool EndArray(SizeType elements) { return Close() && doc_.EndArray(elements); }

  bool tooDeep() const { return tooDeep_; }

 private:
  bool Open() {
    // With maxDepth_ 2, "[[1]]" passes, but the third bracket of "[[[1]]]" finds depth_ at 2 and
    // is refused. A limit of 0 admits only scalars.
    if (depth_ >= maxDepth_) {
      tooDeep_ = true;
      return false;
    }
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }

  rapidjson::Document& doc_;
  std::size_t maxDepth_;
  std::size_t depth_ = 0;
  bool tooDeep_ = false;
};

}  // namespace

bool ReadJson(std::string_view text, rapidjson::Document& out, std::string& why,
              std::size_t maxDepth) {
  // The stream is bounded by size, so text needs no terminating zero.
  rapidjson::MemoryStream memory(text.data(), text.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
  rapidjson::Reader reader;
  rapidjson::ParseResult result;
  bool tooDeep = false;
  auto parse = [&](rapidjson::Document& doc) {
    DepthLimit limit(doc, maxDepth);
    result = reader.Parse<rapidjson::kParseDefaultFlags>(stream, limit);
    // Copied out because limit dies with this call, and the flag is what separates a depth stop
    // from a syntax error below.
    tooDeep = limit.tooDeep();
    return !result.IsError();
  };
  out.SetNull();
  // Populate takes its generator by non-const reference, hence the named lambda, and adopts the
  // parsed root only if it returns true.
  out.Populate(parse);
  if (!result.IsError()) return true;
  out.SetNull();
  why = tooDeep ? "nesting deeper than " + std::to_string(maxDepth) + " levels"
                : std::string("invalid JSON: ") + rapidjson::GetParseError_En(result.Code());
  why += " at offset " + std::to_string(result.Offset());
  return false;
}

}  // namespace velmora
