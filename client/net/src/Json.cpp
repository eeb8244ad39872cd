/*
 * Converts wire records to and from JSON, driven by the compile-time field list that Fields<R>
 * gives for each record. Decoding trims the text, parses it in place into a document, and lets
 * Reader walk that document, with Table matching keys to members. Encoding runs the other way:
 * Emitter walks the value and streams it straight into a RapidJSON writer. Bad input ends in a
 * DecodeError that names the type or record, often the key, and what was found. The public
 * templates are defined here, so they exist elsewhere only for the types instantiated at the end.
 */
#include "client/net/Json.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "RecordFields.h"

namespace velmora {
namespace wire {
namespace {

using Value = rapidjson::Value;

// Iterative parsing keeps hostile nesting off the call stack; full precision keeps doubles exact
// across a round trip; text that is not UTF-8 is not JSON.
constexpr unsigned kParseFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                                 rapidjson::kParseFullPrecisionFlag |
                                 rapidjson::kParseValidateEncodingFlag;

// True for types that have a field list. It keeps Emitter's overload for bare records away from
// other types.
template <class T>
    struct IsRecord : std::bool_constant < requires {
  Fields<T>::list;
} > {};

// The result is a view into the caller's text, and is empty when the text holds nothing but
// whitespace.
std::string_view TrimJsonSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  std::size_t begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

// Folds only ASCII letters, whatever the locale; other bytes, including those of UTF-8 sequences,
// must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A short, printable excerpt of outside text for an error message.
std::string Excerpt(std::string_view text) {
  constexpr std::size_t kMax = 40;
  std::string out;
  for (char c : text.substr(0, kMax)) {
    // Without the cast, bytes of UTF-8 sequences would be negative where char is signed, and would
    // turn into question marks.
    out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  }
  if (text.size() > kMax) out += "...";
  return out;
}

std::string Describe(const Value& v) {
  char buffer[32];
  switch (v.GetType()) {
    case rapidjson::kNullType:
      return "null";
    case rapidjson::kFalseType:
      return "false";
    case rapidjson::kTrueType:
      return "true";
    case rapidjson::kObjectType:
      return "an object";
    case rapidjson::kArrayType:
      return "an array";
    case rapidjson::kStringType:
      return "\"" + Excerpt({v.GetString(), v.GetStringLength()}) + "\"";
    case rapidjson::kNumberType:
      break;
  }
  std::to_chars_result end{};
  // Signed is tried first, so only values above the int64 maximum reach the unsigned branch and
  // only non-integers or larger numbers print as doubles. The shortest form of a double fits well
  // within 32 characters.
  if (v.IsInt64()) {
    end = std::to_chars(buffer, buffer + sizeof buffer, v.GetInt64());
  } else if (v.IsUint64()) {
    end = std::to_chars(buffer, buffer + sizeof buffer, v.GetUint64());
  } else {
    end = std::to_chars(buffer, buffer + sizeof buffer, v.GetDouble());
  }
  return "the number " + std::string(buffer, end.ptr);
}

// Declared ahead because Reader looks up fields through Table, while Table's field readers call
// back into Reader.
template <class R>
struct Table;

// Reads a parsed document into records. Keeps the record and key being read for error messages.
class Reader {
 public:
  // topName is kept as a view, so its string must outlive the reader. It labels errors found
  // before any record is entered.
  Reader(std::string_view topName, bool enumsOnlyAsIntegers)
      : record_(topName), intOnly_(enumsOnlyAsIntegers) {}

  template <class R>
  void ReadRecord(R& out, const Value& v) {
    // Checked before the record name changes, so a value of the wrong type is reported under the
    // outer record and key that hold it.
    if (!v.IsObject()) Fail(std::string("a ") + std::string(Fields<R>::name) + " object", v);
    std::string_view outerRecord = std::exchange(record_, Fields<R>::name);
    std::string_view outerKey = key_;
    std::size_t hint = 0;
    for (const auto& member : v.GetObject()) {
      std::string_view key{member.name.GetString(), member.name.GetStringLength()};
      std::size_t index = Table<R>::Find(key, hint);
      // Unknown keys are skipped, and members whose keys are absent keep their default values. A
      // repeated key is read again over the earlier value.
      if (index == Table<R>::size) continue;
      // May equal size after the last field; Find checks the range before using it.
      hint = index + 1;
      key_ = Table<R>::keys[index];
      Table<R>::decoders[index](*this, out, member.value);
    }
    // Puts the outer names back, so that an error in a later sibling is not blamed on this nested
    // record.
    record_ = outerRecord;
    key_ = outerKey;
  }

  // The EnumForm argument matters only for writing. Here it is merely passed down through
  // containers, and intOnly_ alone decides which enum forms are accepted.
  void Read(bool& out, const Value& v, EnumForm) {
    if (!v.IsBool()) Fail("a boolean", v);
    out = v.GetBool();
  }
  // RapidJSON reports an int only for integer literals in range, so 5.0 and 2147483648 both fail
  // here.
  void Read(std::int32_t& out, const Value& v, EnumForm) {
    if (!v.IsInt()) Fail("an int32 integer", v);
    out = v.GetInt();
  }
  void Read(std::int64_t& out, const Value& v, EnumForm) {
    if (!v.IsInt64()) Fail("an int64 integer", v);
    out = v.GetInt64();
  }
  // Integer literals are accepted too and converted to double.
  void Read(double& out, const Value& v, EnumForm) {
    if (!v.IsNumber()) Fail("a number", v);
    out = v.GetDouble();
  }
  void Read(std::string& out, const Value& v, EnumForm) {
    if (!v.IsString()) Fail("a string", v);
    out.assign(v.GetString(), v.GetStringLength());
  }
  void Read(DateTime& out, const Value& v, EnumForm) {
    std::optional<DateTime> time;
    if (v.IsString()) time = ParseDateTime({v.GetString(), v.GetStringLength()});
    // A value that is not a string and a string that does not parse both leave time empty and
    // share this error.
    if (!time) Fail("an ISO 8601 date-time text", v);
    out = *time;
  }
  template <class E>
  requires std::is_enum_v<E>
  void Read(E& out, const Value& v, EnumForm) {
    std::optional<E> value;
    // Numbers are looked up by value and strings by name, unless the reader takes integers only.
    // Whatever gives no enum member, including a string in integer-only mode, leaves value empty
    // and fails below.
    if (v.IsInt64()) {
      value = EnumFromInt<E>(v.GetInt64());
    } else if (v.IsString() && !intOnly_) {
      value = EnumFromName<E>({v.GetString(), v.GetStringLength()});
    }
    if (!value) {
      Fail(std::string(intOnly_ ? "an integer value of " : "a member name or integer value of ") +
               std::string(EnumInfo<E>::typeName),
           v);
    }
    out = *value;
  }
  template <class T>
  void Read(std::optional<T>& out, const Value& v, EnumForm form) {
    if (v.IsNull()) {
      out.reset();
      return;
    }
    // The inner value is made first and then filled by the overload for its own type, so nested
    // optionals, lists and records recurse naturally.
    Read(out.emplace(), v, form);
  }
  template <class R>
  void Read(Ptr<R>& out, const Value& v, EnumForm) {
    if (v.IsNull()) {
      out.reset();
      return;
    }
    // The record is filled before it is handed over, so out keeps its earlier value if reading
    // throws.
    auto record = std::make_shared<R>();
    ReadRecord(*record, v);
    out = std::move(record);
  }
  template <class T>
  void Read(std::vector<T>& out, const Value& v, EnumForm form) {
    if (!v.IsArray()) Fail("an array or null", v);
    out.clear();
    out.reserve(v.Size());
    for (const auto& element : v.GetArray()) Read(out.emplace_back(), element, form);
  }
  template <class T>
  void Read(OrderedMap<T>& out, const Value& v, EnumForm form) {
    if (!v.IsObject()) Fail("an object or null", v);
    out = {};
    out.Reserve(v.MemberCount());
    // A repeated key keeps its first place and its last value; big maps find repeats by hash so
    // that a hostile text cannot make reading quadratic.
    constexpr std::size_t kLinearLimit = 16;
    // The keys are views into the parsed document, not into the moved strings, so they stay valid
    // for the whole loop.
    std::unordered_map<std::string_view, std::size_t> positions;
    for (const auto& member : v.GetObject()) {
      std::string key{member.name.GetString(), member.name.GetStringLength()};
      T value{};
      Read(value, member.value, form);
      if (v.MemberCount() <= kLinearLimit) {
        out.Set(std::move(key), std::move(value));
        continue;
      }
      // out.size() is the place the key takes if it is new. In a big map whose first member is a,
      // a later a finds place 0 and overwrites that entry instead of appending.
      auto [at, fresh] = positions.emplace(
          std::string_view{member.name.GetString(), member.name.GetStringLength()}, out.size());
      if (fresh) {
        out.AppendNew(std::move(key), std::move(value));
      } else {
        (out.begin() + static_cast<std::ptrdiff_t>(at->second))->second = std::move(value);
      }
    }
  }

 private:
  // Builds messages such as: Item.count: expected an int32 integer, found "5". At the top level
  // there is no key, so the type name stands alone. Positions in lists and keys of maps are not
  // part of the message.
  [[noreturn]] void Fail(const std::string& expected, const Value& found) const {
    std::string where(record_);
    if (!key_.empty()) where += "." + std::string(key_);
    throw DecodeError(where + ": expected " + expected + ", found " + Describe(found));
  }

  std::string_view record_;
  std::string_view key_;
  bool intOnly_;
};

// Key lookup and per-field readers of one record, built from its field table at compile time.
template <class R>
struct Table {
  static constexpr auto& fields = Fields<R>::list;
  static constexpr std::size_t size = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
  using FieldReader = void (*)(Reader&, R&, const Value&);

  // Reads the field at place I; the type of the member picks the Read overload. Each instantiation
  // has the same signature, which lets them sit in one array of function pointers.
  template <std::size_t I>
  static void ReadField(Reader& reader, R& record, const Value& v) {
    constexpr auto field = std::get<I>(fields);
    reader.Read(record.*(field.member), v, field.form);
  }
  template <std::size_t... I>
  static constexpr std::array<std::string_view, size> MakeKeys(std::index_sequence<I...>) {
    return {std::get<I>(fields).key...};
  }
  template <std::size_t... I>
  static constexpr std::array<FieldReader, size> MakeReaders(std::index_sequence<I...>) {
    return {&ReadField<I>...};
  }

  // Both arrays are built from the same list in the same order, so an index returned by Find is
  // valid for either.
  static constexpr auto keys = MakeKeys(std::make_index_sequence<size>{});
  static constexpr auto decoders = MakeReaders(std::make_index_sequence<size>{});

  // The field of key, or size. Servers list keys in declaration order, so the field after the
  // last match is tried first.
  static std::size_t Find(std::string_view key, std::size_t hint) {
    if (hint < size && keys[hint] == key) return hint;
    // All exact matches are tried before any match that ignores case, so where two keys differ
    // only in case, each still finds its own field.
    for (std::size_t i = 0; i < size; ++i) {
      if (keys[i] == key) return i;
    }
    for (std::size_t i = 0; i < size; ++i) {
      if (EqualsIgnoreCase(keys[i], key)) return i;
    }
    // Tells ReadRecord that no field has this key.
    return size;
  }
};

// Writes values as JSON events to a compact or an indenting writer; the template parameter lets
// both share this code. The writer is held by reference and must outlive the emitter.
template <class W>
class Emitter {
 public:
  Emitter(W& writer, bool ignoreNulls) : w_(writer), ignoreNulls_(ignoreNulls) {}

  template <class R>
  void WriteRecord(const R& record) {
    w_.StartObject();
    // The comma fold runs from left to right, so keys come out in the order of the field list.
    std::apply([&](const auto&... field) { (WriteField(record, field), ...); }, Fields<R>::list);
    w_.EndObject();
  }

  void Write(bool v, EnumForm) { w_.Bool(v); }
  void Write(std::int32_t v, EnumForm) { w_.Int(v); }
  void Write(std::int64_t v, EnumForm) { w_.Int64(v); }
  // JSON has no NaN or infinity; such a value can only come from a local fault.
  void Write(double v, EnumForm) { std::isfinite(v) ? w_.Double(v) : w_.Int(0); }
  void Write(const std::string& v, EnumForm) {
    // The length is passed along, so a string with a NUL character inside is written whole.
    w_.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
  }
  void Write(DateTime v, EnumForm form) { Write(FormatDateTime(v), form); }
  template <class E>
  requires std::is_enum_v<E>
  void Write(E v, EnumForm form) {
    // A value with no name is written as its integer even when names are asked for, so it is not
    // lost.
    std::string_view name = EnumName(v);
    if (form == EnumForm::Int || name.empty()) {
      w_.Int(EnumValue(v));
    } else {
      w_.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    }
  }
  template <class T>
  void Write(const std::optional<T>& v, EnumForm form) {
    v ? Write(*v, form) : Null();
  }
  template <class R>
  void Write(const Ptr<R>& v, EnumForm) {
    v ? WriteRecord(*v) : Null();
  }
  template <class T>
  void Write(const std::vector<T>& v, EnumForm form) {
    w_.StartArray();
    for (const auto& element : v) Write(element, form);
    w_.EndArray();
  }
  template <class T>
  void Write(const OrderedMap<T>& v, EnumForm form) {
    w_.StartObject();
    for (const auto& [key, value] : v) {
      w_.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
      Write(value, form);
    }
    w_.EndObject();
  }
  template <class R>
  requires IsRecord<R>::value void Write(const R& v, EnumForm) { WriteRecord(v); }

 private:
  // Recognises optionals by has_value and pointers by get, at compile time. Other types are never
  // null, so an empty string or a bare empty vector is still written when nulls are ignored.
  template <class T>
  static bool IsNull(const T& v) {
    if constexpr (requires { v.has_value(); }) {
      return !v.has_value();
    } else if constexpr (requires { v.get(); }) {
      return v == nullptr;
    } else {
      return false;
    }
  }
  template <class R, class Field>
  void WriteField(const R& record, const Field& field) {
    const auto& value = record.*(field.member);
    // The field must be dropped before its key is written, since the writer expects a value after
    // each key. Only record fields are dropped: null elements of lists and maps are still written,
    // which keeps list positions intact.
    if (ignoreNulls_ && IsNull(value)) return;
    w_.Key(field.key.data(), static_cast<rapidjson::SizeType>(field.key.size()));
    Write(value, field.form);
  }
  void Null() { w_.Null(); }

  W& w_;
  bool ignoreNulls_;
};

// Name of a decoded type in messages: "Item", "list<Item>", "map<list<Item>>".
template <class T>
struct TypeName {
  static std::string Get() {
    // Integers have no field list to take a name from, so this one is spelled out.
    if constexpr (std::is_same_v<T, std::int32_t>) {
      return "int32";
    } else {
      return std::string(Fields<T>::name);
    }
  }
};
// Optionals and pointers add nothing to the name: a vector of pointers to Item reads as
// list<Item>.
template <class T>
struct TypeName<std::optional<T>> : TypeName<T> {};
template <class T>
struct TypeName<Ptr<T>> : TypeName<T> {};
template <class T>
struct TypeName<std::vector<T>> {
  static std::string Get() { return "list<" + TypeName<T>::Get() + ">"; }
};
template <class T>
struct TypeName<OrderedMap<T>> {
  static std::string Get() { return "map<" + TypeName<T>::Get() + ">"; }
};

// Finds the last key read before a syntax error, to say where in the text it is.
struct LastKeyHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, LastKeyHandler> {
  std::string lastKey;
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    // Copied, because the text belongs to the parser and is valid only during the call. Returning
    // true lets parsing go on to the error.
    lastKey.assign(text, length);
    return true;
  }
};

// Parses the text a second time only to learn the last key before the error. It works on a new
// copy because the first parse has already changed its buffer in place, and with the in-place flag
// removed because StringStream is read-only. The copy also supplies the terminating NUL that the
// stream needs.
[[noreturn]] void FailSyntax(const std::string& typeName, std::string_view text,
                             const rapidjson::Document& document) {
  std::string copy(text);
  rapidjson::StringStream stream(copy.c_str());
  LastKeyHandler handler;
  rapidjson::Reader reader;
  reader.Parse<kParseFlags & ~rapidjson::kParseInsituFlag>(stream, handler);

  std::size_t offset = document.GetErrorOffset();
  std::string message = typeName + ": invalid JSON at offset " + std::to_string(offset);
  if (!handler.lastKey.empty()) message += " after key \"" + Excerpt(handler.lastKey) + "\"";
  message += ": ";
  message += rapidjson::GetParseError_En(document.GetParseError());
  // The offset counts from the trimmed text. Input cut short, such as {"a": with its five
  // characters, fails at offset 5, where nothing is left to quote.
  message += offset < text.size() ? " found \"" + Excerpt(text.substr(offset)) + "\""
                                  : std::string(" found the end of the text");
  throw DecodeError(message);
}

template <class T>
T DecodeText(std::string_view json, bool enumsOnlyAsIntegers) {
  std::string_view text = TrimJsonSpace(json);
  // Blank text and a bare null both give a default value without parsing and without an error.
  if (text.empty() || text == "null") return T{};
  // Parsing in place rewrites this buffer, and the document's strings point into it, so it must
  // outlive the document and the reader. The records copy their strings out and do not depend on
  // it.
  std::string buffer(text);
  rapidjson::Document document;
  document.ParseInsitu<kParseFlags>(buffer.data());
  if (document.HasParseError()) FailSyntax(TypeName<T>::Get(), text, document);
  // A named variable, because the reader keeps only a view of it.
  std::string typeName = TypeName<T>::Get();
  Reader reader(typeName, enumsOnlyAsIntegers);
  T out{};
  reader.Read(out, document, EnumForm::Name);
  return out;
}

// The two writers are unrelated types to Emitter, so each branch creates its own and the template
// adapts.
template <class T>
std::string EncodeValue(const T& value, WriteOptions options) {
  rapidjson::StringBuffer buffer;
  if (options.indent) {
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    Emitter(writer, options.ignoreNulls).Write(value, EnumForm::Name);
  } else {
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    Emitter(writer, options.ignoreNulls).Write(value, EnumForm::Name);
  }
  return {buffer.GetString(), buffer.GetSize()};
}

template <class T>
T ParseInteger(std::string_view text, const char* typeName) {
  std::string_view digits = TrimJsonSpace(text);
  T value{};
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // All of the trimmed text must be consumed. " 42 " gives 42, while "12x" and "5.0" stop early,
  // "+5" is not accepted, and a value too big for T reports an error.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
    throw DecodeError(std::string(typeName) + ": expected a decimal integer, found \"" +
                      Excerpt(digits) + "\"");
  }
  return value;
}

// Reads exactly count digits, moving pos past them. On failure it clears ok and stops at the
// offending place; it never sets ok back to true, so a caller can chain several calls and test
// once.
int ParseDigits(std::string_view text, std::size_t& pos, std::size_t count, bool& ok) {
  int value = 0;
  for (std::size_t i = 0; i < count; ++i, ++pos) {
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') {
      ok = false;
      return 0;
    }
    value = value * 10 + (text[pos] - '0');
  }
  return value;
}

}  // namespace
}  // namespace wire

// Accepts enums as names or as integers.
template <class T>
T DecodeAs(std::string_view json) {
  return wire::DecodeText<T>(json, false);
}

template <class T>
std::string EncodeAs(const T& value, WriteOptions options) {
  return wire::EncodeValue(value, options);
}

// Takes a bare word in any letter case, with whitespace around it; quoted words and digits such as
// 1 are rejected.
bool DecodeBool(std::string_view text) {
  std::string_view word = wire::TrimJsonSpace(text);
  if (wire::EqualsIgnoreCase(word, "true")) return true;
  if (wire::EqualsIgnoreCase(word, "false")) return false;
  throw DecodeError("bool: expected true or false, found \"" + wire::Excerpt(word) + "\"");
}

std::int32_t DecodeInt32(std::string_view text) {
  return wire::ParseInteger<std::int32_t>(text, "int32");
}

std::int64_t DecodeInt64(std::string_view text) {
  return wire::ParseInteger<std::int64_t>(text, "int64");
}

// Accepts enums as integers only. The setting lives in the reader, so it also holds for records
// nested inside.
Ptr<AuthorizationMSG> DecodeAuthorization(std::string_view json) {
  return wire::DecodeText<Ptr<AuthorizationMSG>>(json, true);
}

std::string FormatDateTime(DateTime time) {
  using namespace std::chrono;
  // Rounds down, not towards zero, so times before 1970 keep a positive clock: one millisecond
  // before 1970 gives 1969-12-31T23:59:59.999Z.
  auto day = floor<days>(time);
  year_month_day date{day};
  hh_mm_ss clock{time - day};
  char text[40];
  int length =
      std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", int(date.year()),
                    unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                    int(clock.minutes().count()), int(clock.seconds().count()));
  // Milliseconds are written only when they are not zero, padded to three digits, so 7 becomes
  // .007.
  if (auto ms = clock.subseconds().count(); ms != 0) {
    length += std::snprintf(text + length, sizeof text - std::size_t(length), ".%03d", int(ms));
  }
  return std::string(text, std::size_t(length)) + "Z";
}

// Accepts a date alone or with a time, where seconds, fraction and zone may be left out. A missing
// time means midnight and a missing zone means UTC. Malformed text gives an empty result, not an
// exception.
std::optional<DateTime> ParseDateTime(std::string_view text) {
  using namespace std::chrono;
  bool ok = true;
  std::size_t pos = 0;
  // Steps over the expected character or clears ok, in the same way as ParseDigits, so the date
  // parts are tested together.
  auto expect = [&](char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
    } else {
      ok = false;
    }
  };
  int y = wire::ParseDigits(text, pos, 4, ok);
  expect('-');
  int mo = wire::ParseDigits(text, pos, 2, ok);
  expect('-');
  int d = wire::ParseDigits(text, pos, 2, ok);
  year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  // The calendar check also rejects dates that do not exist, such as 30 February.
  if (!ok || !date.ok()) return std::nullopt;

  int h = 0, mi = 0, s = 0, ms = 0;
  if (pos < text.size() && (text[pos] == 'T' || text[pos] == 't' || text[pos] == ' ')) {
    ++pos;
    h = wire::ParseDigits(text, pos, 2, ok);
    expect(':');
    mi = wire::ParseDigits(text, pos, 2, ok);
    if (ok && pos < text.size() && text[pos] == ':') {
      ++pos;
      s = wire::ParseDigits(text, pos, 2, ok);
      if (ok && pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        std::size_t first = pos;
        // The scale runs 100, 10, 1 and then 0, so .5 gives 500 and .1239 gives 123: digits past
        // the third are read but cut off, not rounded.
        for (int scale = 100; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
          ms += (text[pos] - '0') * scale;
          scale /= 10;
        }
        // A separator with no digit after it is an error.
        ok = ok && pos > first;
      }
    }
  }
  // Hour 24 and a leap second of 60 are rejected too.
  if (!ok || h > 23 || mi > 59 || s > 59) return std::nullopt;

  int offsetMinutes = 0;
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    int sign = text[pos++] == '-' ? -1 : 1;
    int oh = wire::ParseDigits(text, pos, 2, ok);
    int om = 0;
    // Minutes are optional and so is their colon: +02, +0230 and +02:30 are all read, but +02:
    // fails for lack of digits.
    if (ok && pos < text.size()) {
      if (text[pos] == ':') ++pos;
      om = wire::ParseDigits(text, pos, 2, ok);
    }
    if (!ok || oh > 23 || om > 59) return std::nullopt;
    offsetMinutes = sign * (oh * 60 + om);
  }
  // Leftover characters make the whole text invalid.
  if (pos != text.size()) return std::nullopt;
  // The offset is subtracted to reach UTC. With 00:30+02:00 the minutes become 30 - 120 = -90, and
  // duration arithmetic carries that to 22:30 on the day before.
  return sys_days{date} + hours{h} + minutes{mi - offsetMinutes} + seconds{s} + milliseconds{ms};
}

// Lists the forms available to other source files for a record R. The template bodies are visible
// only here, so using another form elsewhere, such as encoding a map, compiles but fails to link
// until it is added.
#define VELMORA_INSTANTIATE(R)                                              \
  template Ptr<R> DecodeAs<Ptr<R>>(std::string_view);                       \
  template List<Ptr<R>> DecodeAs<List<Ptr<R>>>(std::string_view);           \
  template Map<Ptr<R>> DecodeAs<Map<Ptr<R>>>(std::string_view);             \
  template Map<List<Ptr<R>>> DecodeAs<Map<List<Ptr<R>>>>(std::string_view); \
  template std::string EncodeAs<R>(const R&, WriteOptions);                 \
  template std::string EncodeAs<Ptr<R>>(const Ptr<R>&, WriteOptions);       \
  template std::string EncodeAs<List<Ptr<R>>>(const List<Ptr<R>>&, WriteOptions);
VELMORA_WIRE_RECORDS(VELMORA_INSTANTIATE)
#undef VELMORA_INSTANTIATE

template List<std::int32_t> DecodeAs<List<std::int32_t>>(std::string_view);
// Integer lists and plain strings have no field list, so they are instantiated by hand.
template std::string EncodeAs<List<std::int32_t>>(const List<std::int32_t>&, WriteOptions);
template std::string EncodeAs<std::string>(const std::string&, WriteOptions);

}  // namespace velmora
