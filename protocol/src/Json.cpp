/*
 * Converts wire records to and from JSON text. On reading, DecodeText runs RapidJSON's parser over
 * a private copy of the text, and Handler passes each value to the innermost open Frame, which
 * stores it through the Accept overload of the slot's type; Table finds the field of a key. On
 * writing, Emitter walks the same Fields<R>::list and drives CompactWriter, or RapidJSON's
 * PrettyWriter for indented text. The first mismatch ends a decode with DecodeError, so a partly
 * filled value is never returned. The templates are instantiated at the end for the records of
 * VELMORA_WIRE_RECORDS.
 */
#include "protocol/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>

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

// Numbers arrive as their text and are converted here (Handler::RawNumber): std::from_chars is
// exact, so doubles survive a round trip, and RapidJSON's own full-precision conversion reads out
// of bounds on a fraction of a few hundred zeros. Text is checked for UTF-8 only where a string is
// kept (IsUtf8), which costs far less than checking every byte inside the parser. The reader
// refuses deep nesting before the recursive parser descends (Handler::kMaxDepth).
constexpr unsigned kParseFlags =
    rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;

// True for a type that has a Fields<T>::list. It keeps Emitter's catch-all record overload from
// competing with the overloads for numbers, strings and containers.
template <class T>
    struct IsRecord : std::bool_constant < requires {
  Fields<T>::list;
} > {};

// Strips the four JSON white space characters from both ends; blank text gives an empty view. The
// result points into the caller's text, so " 42\n" yields the two characters in its middle.
std::string_view TrimJsonSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  std::size_t begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

// Folds ASCII letters only and ignores the locale; bytes of other characters must be equal.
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

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    std::size_t length = 0;
    // min is the smallest code that needs this many bytes, which is how overlong forms are caught:
    // C0 AF decodes to 0x2F, below the two-byte minimum of 0x80.
    std::uint32_t code = 0, min = 0;
    if ((*p & 0xE0) == 0xC0) {
      length = 2, code = *p & 0x1F, min = 0x80;
    } else if ((*p & 0xF0) == 0xE0) {
      length = 3, code = *p & 0x0F, min = 0x800;
    } else if ((*p & 0xF8) == 0xF0) {
      length = 4, code = *p & 0x07, min = 0x10000;
    } else {
      // A continuation byte, or a byte from F8 up, cannot begin a character.
      return false;
    }
    // Checked before the continuation bytes are read, since a text may end in the middle of a
    // character.
    if (std::size_t(end - p) < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += length;
  }
  return true;
}

// A short, printable excerpt of outside text for an error message.
std::string Excerpt(std::string_view text) {
  constexpr std::size_t kMax = 40;
  std::string out(text.substr(0, kMax));
  // Judged after the cut: when the 40-byte limit splits a character, the excerpt is no longer
  // UTF-8 and its non-ASCII bytes become question marks.
  bool utf8 = IsUtf8(out);
  for (char& c : out) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || (byte >= 0x80 && !utf8)) c = '?';
  }
  if (text.size() > kMax) out += "...";
  return out;
}

// One parser event: a scalar value or the start of an object or array.
struct Event {
  // The kind decides which one of the members below has meaning. BigUnsigned stands for integers
  // above INT64_MAX, which only a double slot accepts. text points into the buffer being parsed
  // and is not a copy.
  enum Kind { Null, Bool, Integer, BigUnsigned, Double, String, StartObject, StartArray };
  Kind kind = Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t bigUnsigned = 0;
  double number = 0;
  std::string_view text;
};

std::string Describe(const Event& e) {
  char buffer[32];
  // Set in the three number cases, the only ones that leave the switch and reach the last return.
  std::to_chars_result end{};
  switch (e.kind) {
    case Event::Null:
      return "null";
    case Event::Bool:
      return e.boolean ? "true" : "false";
    case Event::StartObject:
      return "an object";
    case Event::StartArray:
      return "an array";
    case Event::String:
      return "\"" + Excerpt(e.text) + "\"";
    case Event::Integer:
      end = std::to_chars(buffer, buffer + sizeof buffer, e.integer);
      break;
    case Event::BigUnsigned:
      end = std::to_chars(buffer, buffer + sizeof buffer, e.bigUnsigned);
      break;
    case Event::Double:
      end = std::to_chars(buffer, buffer + sizeof buffer, e.number);
      break;
  }
  return "the number " + std::string(buffer, end.ptr);
}

class Handler;

// An object or array being filled. Children point into their parent's storage, which stays put
// while the child is open: a parent container only grows between its children.
struct Frame {
  using KeyFn = void (*)(Frame&, std::string_view);
  using ValueFn = void (*)(Frame&, Handler&, const Event&);

  // Untyped on purpose: the lambdas stored beside it were created where the type was known and
  // cast it back. The frame does not own what it points to.
  void* target = nullptr;
  KeyFn onKey = nullptr;
  ValueFn onValue = nullptr;
  std::string_view record;  // set on record frames, for messages
  std::size_t field = 0;    // record: the field of the current key, or the field count
  std::size_t hint = 0;     // record: the field expected next
  std::string_view key;     // record: the current field's key; map: the current key
  // Big maps: index of each key. Owns its keys, since growing the map moves the entries' strings.
  std::unique_ptr<std::unordered_map<std::string, std::size_t>> positions;
};

template <class R>
struct Table;

// Receives parser events and fills the records straight from them, without a document tree.
class Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
 public:
  // Deeper nesting than any record needs is refused before the parser recurses into it.
  static constexpr std::size_t kMaxDepth = 256;

  // The root frame receives exactly one value, the whole text's, and passes it to the Accept
  // overload for T. It has no onKey, because a key can arrive only after an object has pushed its
  // own frame. typeName is kept as a view and must outlive the handler.
  template <class T>
  Handler(T& root, std::string_view typeName, bool enumsOnlyAsIntegers)
      : typeName_(typeName), intOnly_(enumsOnlyAsIntegers) {
    frames_.reserve(16);
    Frame& frame = frames_.emplace_back();
    frame.target = &root;
    frame.onValue = [](Frame& self, Handler& h, const Event& e) {
      h.Accept(*static_cast<T*>(self.target), e);
    };
  }

  // Set when the handler itself stopped the parse; empty after a plain syntax error, which the
  // parser describes.
  const std::optional<std::string>& Error() const { return error_; }
  std::string_view LastKey() const { return lastKey_; }

  // Value events, routed to the open frame.
  bool Null() { return Dispatch({.kind = Event::Null}); }
  bool Bool(bool b) { return Dispatch({.kind = Event::Bool, .boolean = b}); }
  bool Int(int i) { return Dispatch({.kind = Event::Integer, .integer = i}); }
  bool Uint(unsigned u) { return Dispatch({.kind = Event::Integer, .integer = u}); }
  bool Int64(std::int64_t i) { return Dispatch({.kind = Event::Integer, .integer = i}); }
  bool Uint64(std::uint64_t u) {
    if (u <= std::uint64_t(INT64_MAX)) {
      return Dispatch({.kind = Event::Integer, .integer = std::int64_t(u)});
    }
    return Dispatch({.kind = Event::BigUnsigned, .bigUnsigned = u});
  }
  bool Double(double d) { return Dispatch({.kind = Event::Double, .number = d}); }
  // A number as the parser found it (valid JSON number syntax): integers that fit travel as
  // integers, everything else as the nearest double; a magnitude beyond double's range fails.
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    const std::string_view text(s, n);
    const char* end = s + n;
    // A text without point or exponent is tried as int64, then as uint64. 9223372036854775808 is
    // one too big for the first and fits the second, while a longer run of digits falls through to
    // the double below. 12.0 goes straight to the double and is therefore no integer for an
    // integer field.
    if (text.find_first_of(".eE") == std::string_view::npos) {
      std::int64_t i = 0;
      if (auto r = std::from_chars(s, end, i); r.ec == std::errc() && r.ptr == end) return Int64(i);
      std::uint64_t u = 0;
      if (auto r = std::from_chars(s, end, u); r.ec == std::errc() && r.ptr == end)
        return Uint64(u);
    }
    double d = 0;
    const auto r = std::from_chars(s, end, d);
    if (r.ptr != end || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) {
      error_ = std::string(typeName_) + ": a number that cannot be read: " + Excerpt(text);
      return false;
    }
    // from_chars stores nothing in this case, so strtod decides. It needs a terminated string,
    // hence the copy. 1e-400 comes back as 0 and is kept; 1e400 comes back infinite and is
    // refused.
    if (r.ec == std::errc::result_out_of_range) {
      // Out of range both ways: too small reads as the nearest value (0 or a subnormal), too big
      // is an error as it was for RapidJSON's own conversion.
      d = std::strtod(std::string(text).c_str(), nullptr);
      if (std::isinf(d)) {
        error_ = std::string(typeName_) + ": a number too big for a double: " + Excerpt(text);
        return false;
      }
    }
    return Double(d);
  }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    return Dispatch({.kind = Event::String, .text = {s, n}});
  }
  bool StartObject() { return Open(Event::StartObject); }
  bool StartArray() { return Open(Event::StartArray); }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    // Remembered inside skipped values too, so that a syntax error there can still name the
    // nearest key. The frame is told only when its object is the one being filled.
    lastKey_ = {s, n};
    if (skipDepth_ == 0) frames_.back().onKey(frames_.back(), lastKey_);
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  // The slot types. Each takes one event; objects and arrays open a frame for what follows.
  void Accept(bool& out, const Event& e) {
    if (e.kind != Event::Bool) Fail("a boolean", e);
    out = e.boolean;
  }
  void Accept(std::int32_t& out, const Event& e) {
    // The range is tested on the 64-bit value before narrowing, so 2147483648 is an error rather
    // than a negative number.
    if (e.kind != Event::Integer || e.integer < INT32_MIN || e.integer > INT32_MAX) {
      Fail("an int32 integer", e);
    }
    out = std::int32_t(e.integer);
  }
  void Accept(std::int64_t& out, const Event& e) {
    if (e.kind != Event::Integer) Fail("an int64 integer", e);
    out = e.integer;
  }
  // Integers are welcome here, because a sender may write 12 for 12.0. Beyond 2^53 the conversion
  // rounds: 9007199254740993 becomes 9007199254740992.
  void Accept(double& out, const Event& e) {
    switch (e.kind) {
      case Event::Double:
        out = e.number;
        break;
      case Event::Integer:
        out = double(e.integer);
        break;
      case Event::BigUnsigned:
        out = double(e.bigUnsigned);
        break;
      default:
        Fail("a number", e);
    }
  }
  void Accept(std::string& out, const Event& e) {
    if (e.kind != Event::String) Fail("a string", e);
    // The parser does not validate encoding, so this is where a badly encoded value is stopped
    // before it enters a record.
    if (!IsUtf8(e.text)) Fail("a UTF-8 string", e);
    out.assign(e.text);
  }
  void Accept(DateTime& out, const Event& e) {
    std::optional<DateTime> time;
    if (e.kind == Event::String) time = ParseDateTime(e.text);
    if (!time) Fail("an ISO 8601 date-time text", e);
    out = *time;
  }
  // With intOnly_ set a name is not even looked up and fails like any other unsuitable value. An
  // integer or name that the enumeration does not know fails as well, instead of falling back to
  // the first member.
  template <class E>
  requires std::is_enum_v<E>
  void Accept(E& out, const Event& e) {
    std::optional<E> value;
    if (e.kind == Event::Integer) {
      value = EnumFromInt<E>(e.integer);
    } else if (e.kind == Event::String && !intOnly_) {
      value = EnumFromName<E>(e.text);
    }
    if (!value) {
      Fail(std::string(intOnly_ ? "an integer value of " : "a member name or integer value of ") +
               std::string(EnumInfo<E>::typeName),
           e);
    }
    out = *value;
  }
  // Null is dealt with here, so the overloads for the inner types never need to expect it; a plain
  // int32 field given null fails.
  template <class T>
  void Accept(std::optional<T>& out, const Event& e) {
    if (e.kind == Event::Null) {
      out.reset();
    } else {
      Accept(out.emplace(), e);
    }
  }
  // Makes a new record and pushes a frame for it; the fields arrive later, through onKey and
  // onValue. A repeated key therefore replaces the earlier object and does not merge into it.
  template <class R>
  void Accept(Ptr<R>& out, const Event& e) {
    if (e.kind == Event::Null) {
      out.reset();
      return;
    }
    if (e.kind != Event::StartObject) Fail("an object or null", e);
    out = std::make_shared<R>();
    Frame& frame = Push(out.get());
    frame.record = Fields<R>::name;
    frame.field = Table<R>::size;
    frame.onKey = [](Frame& self, std::string_view key) {
      // An unknown key sets field to the table size and leaves hint alone, so the next known key
      // is still found at the first try.
      self.field = Table<R>::Find(key, self.hint);
      if (self.field != Table<R>::size) {
        self.hint = self.field + 1;
        // Taken from the table, so messages show the field's own spelling whatever letter case the
        // text used.
        self.key = Table<R>::keys[self.field];
      }
    };
    frame.onValue = [](Frame& self, Handler& h, const Event& event) {
      if (self.field == Table<R>::size) return h.Skip(event);
      Table<R>::accept[self.field](h, *static_cast<R*>(self.target), event);
    };
  }
  // Each element is first appended with its default value and then filled in place. The vector
  // grows again only after that element is complete, so pointers held by child frames stay good.
  template <class T>
  void Accept(std::vector<T>& out, const Event& e) {
    if (e.kind != Event::StartArray) Fail("an array or null", e);
    out.clear();
    Frame& frame = Push(&out);
    frame.onValue = [](Frame& self, Handler& h, const Event& event) {
      h.Accept(static_cast<std::vector<T>*>(self.target)->emplace_back(), event);
    };
  }
  template <class T>
  void Accept(OrderedMap<T>& out, const Event& e) {
    if (e.kind != Event::StartObject) Fail("an object or null", e);
    // A key that occurs twice starts over with an empty map.
    out = {};
    Frame& frame = Push(&out);
    frame.onKey = [](Frame& self, std::string_view key) {
      self.key = key;
    };
    frame.onValue = [](Frame& self, Handler& h, const Event& event) {
      // Keys bypass the string overload of Accept, so their encoding is checked here, before the
      // key is copied into the map.
      if (!IsUtf8(self.key)) h.Fail("a UTF-8 map key", {.kind = Event::String, .text = self.key});
      h.Accept(MapSlot(self, *static_cast<OrderedMap<T>*>(self.target)), event);
    };
  }

 private:
  // A repeated key keeps its first place and takes the last value. Big maps find repeats by hash
  // so that a hostile text cannot make reading quadratic.
  template <class T>
  static T& MapSlot(Frame& frame, OrderedMap<T>& map) {
    constexpr std::size_t kLinearLimit = 16;
    // Up to 16 entries a plain search is enough. The first key arriving when the map holds 16
    // builds the index, and from then on the index must learn of every key that is appended.
    if (map.size() < kLinearLimit && !frame.positions) {
      if (T* found = map.Find(frame.key)) return *found = T{};
      map.AppendNew(std::string(frame.key), T{});
      return (map.end() - 1)->second;
    }
    if (!frame.positions) {
      frame.positions = std::make_unique<std::unordered_map<std::string, std::size_t>>();
      std::size_t index = 0;
      for (const auto& entry : map) frame.positions->emplace(entry.first, index++);
    }
    // map.size() is the place the new entry is about to take, so the index is updated before the
    // append. For a key already present emplace changes nothing and returns its old place, whose
    // value is reset before it is read again.
    auto [at, fresh] = frame.positions->emplace(std::string(frame.key), map.size());
    if (!fresh) return (map.begin() + std::ptrdiff_t(at->second))->second = T{};
    map.AppendNew(std::string(frame.key), T{});
    return (map.end() - 1)->second;
  }

  // Turns a DecodeError into a stored message and a false result, which makes RapidJSON stop; no
  // DecodeError travels through the parser. Inside a skipped value events are dropped.
  bool Dispatch(const Event& e) {
    if (skipDepth_ > 0) return true;
    try {
      frames_.back().onValue(frames_.back(), *this, e);
    } catch (const DecodeError& error) {
      error_ = error.what();
      return false;
    }
    return true;
  }
  bool Open(Event::Kind kind) {
    // Open frames and skipped levels count together, so deep nesting under an ignored key is
    // refused too.
    if (frames_.size() + skipDepth_ >= kMaxDepth) {
      error_ =
          std::string(typeName_) + ": nesting deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    if (skipDepth_ > 0) {
      ++skipDepth_;
      return true;
    }
    std::size_t depth = frames_.size();
    // A slot that wants an object or array pushes a frame for it, and one that wants something
    // else fails. An unchanged frame count can thus only come from Skip, and everything up to the
    // matching end is then ignored.
    if (!Dispatch({.kind = kind})) return false;
    // A slot that opened no frame of its own is a skipped value.
    if (frames_.size() == depth) skipDepth_ = 1;
    return true;
  }
  bool Close() {
    // Undoes what Open did for the same container: one skipped level or one frame.
    if (skipDepth_ > 0) {
      --skipDepth_;
    } else {
      frames_.pop_back();
    }
    return true;
  }
  void Skip(const Event&) {}

  // Adding a frame may move all the others, so a Frame& obtained earlier must not be used after
  // this call. That is why the onValue lambdas read what they need from self first and make the
  // call to Accept their last step.
  Frame& Push(void* target) {
    Frame& frame = frames_.emplace_back();
    frame.target = target;
    return frame;
  }

  // Blames the innermost record and its current key, as in "Item.lvl: expected an int32 integer,
  // found null". List and map frames carry no record name and are passed over, so a bad element is
  // reported under the field that holds the list. Without an open record the name of the decoded
  // type stands alone.
  [[noreturn]] void Fail(const std::string& expected, const Event& found) const {
    std::string where(typeName_);
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
      if (it->record.empty()) continue;
      where = std::string(it->record);
      if (!it->key.empty()) where += "." + std::string(it->key);
      break;
    }
    throw DecodeError(where + ": expected " + expected + ", found " + Describe(found));
  }

  std::vector<Frame> frames_;
  // Number of containers open inside an ignored value; 0 while values are being stored.
  std::size_t skipDepth_ = 0;
  std::string_view typeName_;
  std::string_view lastKey_;
  bool intOnly_;
  std::optional<std::string> error_;
};

// Key lookup and per-field readers of one record, built from its field table at compile time.
template <class R>
struct Table {
  static constexpr auto& fields = Fields<R>::list;
  static constexpr std::size_t size = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
  using FieldReader = void (*)(Handler&, R&, const Event&);

  // One instance exists per field, so a field number known only at run time can reach a member
  // whose type is fixed at compile time.
  template <std::size_t I>
  static void ReadField(Handler& handler, R& record, const Event& e) {
    constexpr auto field = std::get<I>(fields);
    handler.Accept(record.*(field.member), e);
  }
  template <std::size_t... I>
  static constexpr std::array<std::string_view, size> MakeKeys(std::index_sequence<I...>) {
    return {std::get<I>(fields).key...};
  }
  template <std::size_t... I>
  static constexpr std::array<FieldReader, size> MakeReaders(std::index_sequence<I...>) {
    return {&ReadField<I>...};
  }

  // keys and accept run parallel: the index that Find returns selects the name in one and the
  // reader in the other.
  static constexpr auto keys = MakeKeys(std::make_index_sequence<size>{});
  static constexpr auto accept = MakeReaders(std::make_index_sequence<size>{});

  // The field of key, or size. Servers list keys in declaration order, so the field after the
  // last match is tried first.
  static std::size_t Find(std::string_view key, std::size_t hint) {
    // After the last field hint equals size, so the bound is tested before the array is read.
    if (hint < size && keys[hint] == key) return hint;
    for (std::size_t i = 0; i < size; ++i) {
      if (keys[i] == key) return i;
    }
    // A separate second pass, so that an exact match further down wins over one that differs in
    // letter case.
    for (std::size_t i = 0; i < size; ++i) {
      if (EqualsIgnoreCase(keys[i], key)) return i;
    }
    return size;
  }
};

// Compact JSON writer with bulk string copies; speaks the subset of the RapidJSON writer interface
// that Emitter uses, so the indented form can stay with RapidJSON's PrettyWriter.
class CompactWriter {
 public:
  // Gives access to the buffer itself, so that EncodeValue can move the finished text out.
  std::string& Text() { return out_; }

  void StartObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void StartArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(const char* text, rapidjson::SizeType length) {
    // The comma is written here and not by the value: Quote is called directly, and afterKey_
    // tells the value that follows to add none.
    if (!first_) out_ += ',';
    Quote({text, length});
    out_ += ':';
    afterKey_ = true;
  }
  void String(const char* text, rapidjson::SizeType length) {
    Separate();
    Quote({text, length});
  }
  void Null() { Raw("null"); }
  void Bool(bool value) { Raw(value ? "true" : "false"); }
  void Int(int value) { Number(value); }
  void Int64(std::int64_t value) { Number(value); }
  // Writes the shortest digits that read back as the same double. The value must be finite, which
  // Emitter sees to.
  void Double(double value) {
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string_view digits(buffer, std::size_t(end - buffer));
    Raw(digits);
    // Keep a double recognisable as one: 12.0, not 12.
    if (digits.find_first_of(".eE") == std::string_view::npos) out_ += ".0";
  }

 private:
  // Two flags are enough for any depth. In {"a":1,"b":2} the brace sets first_, so "a" gets no
  // comma; the value 1 clears both flags, and "b" then gets one.
  void Separate() {
    if (!afterKey_ && !first_) out_ += ',';
    afterKey_ = false;
    first_ = false;
  }
  void Open(char bracket) {
    Separate();
    out_ += bracket;
    first_ = true;
  }
  void Close(char bracket) {
    out_ += bracket;
    // The closed container is itself an element of its parent, so whatever follows needs a comma,
    // even after an empty one.
    first_ = false;
  }
  void Raw(std::string_view text) {
    Separate();
    out_ += text;
  }
  template <class N>
  void Number(N value) {
    // The longest int64, -9223372036854775808, takes 20 characters.
    char buffer[24];
    Raw({buffer, std::size_t(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer)});
  }
  void Quote(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Unsigned, because a signed char would make UTF-8 bytes negative and have them escaped as
      // control characters.
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      out_.append(text.data() + run, i - run);
      run = i + 1;
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        case '\b':
          out_ += "\\b";
          break;
        case '\f':
          out_ += "\\f";
          break;
        default:
          out_ += "\\u00";
          out_ += kHex[c >> 4];
          out_ += kHex[c & 15];
      }
    }
    out_.append(text.data() + run, text.size() - run);
    out_ += '"';
  }

  std::string out_;
  bool first_ = true;
  bool afterKey_ = false;
};

// Writes values through W, which is CompactWriter or the PrettyWriter. The EnumForm argument is
// handed down through optionals, lists and maps, so that enumerations inside them follow the form
// of their field; the other types ignore it.
template <class W>
class Emitter {
 public:
  Emitter(W& writer, bool ignoreNulls) : w_(writer), ignoreNulls_(ignoreNulls) {}

  template <class R>
  void WriteRecord(const R& record) {
    w_.StartObject();
    // The fold over the comma operator visits the fields from left to right, so the output follows
    // the order of Fields<R>::list.
    std::apply([&](const auto&... field) { (WriteField(record, field), ...); }, Fields<R>::list);
    w_.EndObject();
  }

  void Write(bool v, EnumForm) { w_.Bool(v); }
  void Write(std::int32_t v, EnumForm) { w_.Int(v); }
  void Write(std::int64_t v, EnumForm) { w_.Int64(v); }
  // JSON has no NaN or infinity; such a value can only come from a local fault.
  void Write(double v, EnumForm) { std::isfinite(v) ? w_.Double(v) : w_.Int(0); }
  void Write(const std::string& v, EnumForm) {
    w_.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
  }
  void Write(DateTime v, EnumForm form) { Write(FormatDateTime(v), form); }
  template <class E>
  requires std::is_enum_v<E>
  void Write(E v, EnumForm form) {
    std::string_view name = EnumName(v);
    // A value without a name is written as its integer, so it is not lost.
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
  // Tells by shape: has_value for optionals, get for shared pointers. Other types are never null,
  // and an empty list is not null either and is written as [].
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
  // The one place where ignoreNulls has effect. Null elements of a list and null values of a map
  // are still written, since dropping them would change positions or lose keys.
  template <class R, class Field>
  void WriteField(const R& record, const Field& field) {
    const auto& value = record.*(field.member);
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
    if constexpr (std::is_same_v<T, std::int32_t>) {
      return "int32";
    } else {
      return std::string(Fields<T>::name);
    }
  }
};
// Optionals and pointers add nothing to the name, so List<Ptr<Item>> reads "list<Item>".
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

// Blank text and null are answered before the parser starts. Anything after the first complete
// value is a syntax error, because the flags do not ask the parser to stop there.
template <class T>
T DecodeText(std::string_view json, bool enumsOnlyAsIntegers) {
  std::string_view text = TrimJsonSpace(json);
  if (text.empty() || text == "null") return T{};
  std::string typeName = TypeName<T>::Get();
  // The in-situ parser unescapes strings inside its input, so it gets a copy of its own. Event
  // texts and keys point into this buffer, which must therefore live as long as the handler.
  std::string buffer(text);
  rapidjson::InsituStringStream stream(buffer.data());
  T out{};
  Handler handler(out, typeName, enumsOnlyAsIntegers);
  rapidjson::Reader reader;
  if (reader.Parse<kParseFlags>(stream, handler)) return out;
  // Asked first: when the handler stops the parse, RapidJSON itself knows only that it was
  // terminated.
  if (handler.Error()) throw DecodeError(*handler.Error());

  std::size_t offset = reader.GetErrorOffset();
  std::string message = typeName + ": invalid JSON at offset " + std::to_string(offset);
  if (!handler.LastKey().empty()) message += " after key \"" + Excerpt(handler.LastKey()) + "\"";
  message += ": ";
  message += rapidjson::GetParseError_En(reader.GetParseErrorCode());
  // Quotes the caller's text and not the buffer, which parsing may have overwritten in part. The
  // offset is the same in both.
  message += offset < text.size() ? " found \"" + Excerpt(text.substr(offset)) + "\""
                                  : std::string(" found the end of the text");
  throw DecodeError(message);
}

template <class T>
std::string EncodeValue(const T& value, WriteOptions options) {
  if (!options.indent) {
    CompactWriter writer;
    // Name is just the starting form, used for values outside a record; WriteField passes each
    // field's own form.
    Emitter(writer, options.ignoreNulls).Write(value, EnumForm::Name);
    return std::move(writer.Text());
  }
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.SetIndent(' ', 2);
  Emitter(writer, options.ignoreNulls).Write(value, EnumForm::Name);
  return {buffer.GetString(), buffer.GetSize()};
}

// The whole trimmed text must be one number in range: "12a", "+5", an empty text and, for int32,
// "2147483648" all throw.
template <class T>
T ParseInteger(std::string_view text, const char* typeName) {
  std::string_view digits = TrimJsonSpace(text);
  T value{};
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
    throw DecodeError(std::string(typeName) + ": expected a decimal integer, found \"" +
                      Excerpt(digits) + "\"");
  }
  return value;
}

// Reads exactly count digits and moves pos past them. ok is only ever set to false, so a caller
// can chain several reads and test once; after a failure the returned 0 means nothing.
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

// Defined here and not in the header, so it links only for the types instantiated at the end.
template <class T>
T DecodeAs(std::string_view json) {
  return wire::DecodeText<T>(json, false);
}

template <class T>
std::string EncodeAs(const T& value, WriteOptions options) {
  return wire::EncodeValue(value, options);
}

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

Ptr<AuthorizationMSG> DecodeAuthorization(std::string_view json) {
  return wire::DecodeText<Ptr<AuthorizationMSG>>(json, true);
}

std::string FormatDateTime(DateTime time) {
  using namespace std::chrono;
  // Rounds down and not towards zero, so times before 1970 work: one millisecond before the epoch
  // gives the day 1969-12-31 and the clock 23:59:59.999.
  auto day = floor<days>(time);
  year_month_day date{day};
  hh_mm_ss clock{time - day};
  char text[40];
  int length =
      std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", int(date.year()),
                    unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                    int(clock.minutes().count()), int(clock.seconds().count()));
  // Padded to three digits, so 5 ms is written .005 and not .5.
  if (auto ms = clock.subseconds().count(); ms != 0) {
    length += std::snprintf(text + length, sizeof text - std::size_t(length), ".%03d", int(ms));
  }
  return std::string(text, std::size_t(length)) + "Z";
}

// Works from left to right with pos at the next unread character. Syntax errors collect in ok,
// which is tested before the parts are put to use, and every refusal is an empty result instead of
// an exception.
std::optional<DateTime> ParseDateTime(std::string_view text) {
  using namespace std::chrono;
  bool ok = true;
  std::size_t pos = 0;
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
  // date.ok() knows the month lengths and leap years, so 2023-02-29 is refused.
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
        // The first digit counts 100 ms, so .5 is 500. From the fourth digit on scale is 0 and the
        // rest is cut off, not rounded: .1239 gives 123.
        for (int scale = 100; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
          ms += (text[pos] - '0') * scale;
          scale /= 10;
        }
        // A point must be followed by at least one digit.
        ok = ok && pos > first;
      }
    }
  }
  // Neither hour 24 nor a leap second written as 60 is accepted.
  if (!ok || h > 23 || mi > 59 || s > 59) return std::nullopt;

  int offsetMinutes = 0;
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    int sign = text[pos++] == '-' ? -1 : 1;
    int oh = wire::ParseDigits(text, pos, 2, ok);
    int om = 0;
    // The minutes may be missing, and so may their colon: +02, +0200 and +02:00 mean the same.
    if (ok && pos < text.size()) {
      if (text[pos] == ':') ++pos;
      om = wire::ParseDigits(text, pos, 2, ok);
    }
    if (!ok || oh > 23 || om > 59) return std::nullopt;
    offsetMinutes = sign * (oh * 60 + om);
  }
  // Text left over after the zone makes the whole text invalid.
  if (pos != text.size()) return std::nullopt;
  // Local time is UTC plus the offset, so the offset is subtracted: 12:30+02:00 has an offset of
  // 120 minutes and becomes 10:30 UTC. The minutes may go negative here, and the sum then carries
  // into the day before.
  DateTime time =
      sys_days{date} + hours{h} + minutes{mi - offsetMinutes} + seconds{s} + milliseconds{ms};
  // A zone offset can carry the time out of the four-digit years that the writer can express.
  int utcYear = int(year_month_day{floor<days>(time)}.year());
  // For example, 0000-01-01T00:00+01:00 falls in the year before 0.
  if (utcYear < 0 || utcYear > 9999) return std::nullopt;
  return time;
}

// A record added to VELMORA_WIRE_RECORDS gets these forms by itself. Maps at the top level can be
// decoded but not encoded; inside a record they go both ways.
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
template std::string EncodeAs<List<std::int32_t>>(const List<std::int32_t>&, WriteOptions);
template std::string EncodeAs<std::string>(const std::string&, WriteOptions);

}  // namespace velmora
