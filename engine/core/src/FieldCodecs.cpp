/*
 * Holds the helpers that turn object references, float lists and colours into JSON and back, and
 * that report a value of the wrong kind. The readers leave their output untouched until the value
 * has passed its checks, and a bad value ends in FailType, which throws. The reference helpers
 * move between a GameObject and its components, so either can stand for the other.
 */
#include "engine/core/FieldCodecs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
std::string KindOf(const Json& v) {
  if (v.IsNull()) return "null";
  if (v.IsBool()) return "true/false";
  if (v.IsNumber()) return "a number";
  if (v.IsString()) return fmt::format("the text \"{}\"", v.GetString());
  if (v.IsArray()) return "a list";
  return "an object";
}

// Gives 0 to 15, for example 11 for 'b' or 'B', and -1 for a character that is not a hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const GameObject* RootOf(const GameObject& o) {
  const GameObject* r = &o;
  while (const GameObject* p = r->parentObject()) r = p;
  return r;
}
}  // namespace

void detail::FailType(LoadContext& ctx, std::string_view expected, const Json& got) {
  ctx.Fail(fmt::format("expected {}, got {}", expected, KindOf(got)));
  throw SceneError("unreadable field");  // Fail never returns
}

// Tries the object itself, then, for a GameObject, its components in order, and returns the first
// that accept takes. A component that does not fit is not searched for siblings and gives null.
Object* detail::AdaptReference(Object* object, bool (*accept)(Object*)) {
  if (!object) return nullptr;
  if (accept(object)) return object;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    for (const auto& c : go->components())
      if (accept(c.get())) return c.get();
  }
  return nullptr;
}

GameObject* detail::AsGameObject(Object* object) {
  if (auto* go = dynamic_cast<GameObject*>(object)) return go;
  if (auto* c = dynamic_cast<Component*>(object)) return &c->gameObject();
  return nullptr;
}

void detail::WriteReference(const Object* object, Json& out, JsonAllocator& alloc) {
  const GameObject* go = dynamic_cast<const GameObject*>(object);
  const Component* c = dynamic_cast<const Component*>(object);
  if (c) go = &c->gameObject();
  if (!go) {
    out.SetNull();
    return;
  }
  out.SetObject();
  const std::string path = go->path();
  out.AddMember("path", Json(path.c_str(), alloc), alloc);
  if (c) out.AddMember("component", Json(c->typeInfo().name().c_str(), alloc), alloc);
  // For an object outside the scene the name of its topmost parent is added: with path "Car/Wheel"
  // that is "Car".
  if (!go->inScene()) out.AddMember("prefab", Json(RootOf(*go)->name().c_str(), alloc), alloc);
}

// Takes from required to count numbers and writes only those given, so the caller must fill the
// rest of out with defaults beforehand.
void detail::ReadFloats(float* out, int count, int required, const Json& in, LoadContext& ctx) {
  const bool ok = in.IsArray() && static_cast<int>(in.Size()) >= required &&
                  static_cast<int>(in.Size()) <= count &&
                  std::all_of(in.Begin(), in.End(), [](const Json& v) { return v.IsNumber(); });
  if (!ok) FailType(ctx, fmt::format("a list of {} numbers", count), in);
  for (rapidjson::SizeType i = 0; i < in.Size(); ++i)
    out[i] = static_cast<float>(in[i].GetDouble());
}

void detail::WriteFloats(const float* in, int count, Json& out, JsonAllocator& alloc) {
  out.SetArray();
  for (int i = 0; i < count; ++i) out.PushBack(Json(static_cast<double>(in[i])), alloc);
}

void detail::ReadColor(Color& out, const Json& in, LoadContext& ctx) {
  if (in.IsArray()) {
    // Alpha is preset to 1 because the list may hold just three numbers: [0.2, 0.4, 0.6] is read
    // as opaque.
    float v[4] = {out.r, out.g, out.b, 1};
    ReadFloats(v, 4, 3, in, ctx);
    out = {v[0], v[1], v[2], v[3]};
    return;
  }
  // A value that is not a string becomes empty text, fails the length test and so reaches the same
  // error as a malformed colour.
  const std::string_view text = in.IsString() ? std::string_view(in.GetString()) : "";
  if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    bool ok = true;
    // Here i walks the digit pairs and b the bytes: in "#FF8000", i = 3 reads "80", so bytes[1] =
    // 8 * 16 + 0 = 128. With only three pairs, the last byte keeps its preset 255.
    for (std::size_t i = 1, b = 0; i < text.size(); i += 2, ++b) {
      const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
      ok = ok && hi >= 0 && lo >= 0;
      if (ok) bytes[b] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    if (ok) {
      out = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
      return;
    }
  }
  FailType(ctx, "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])", in);
}

void detail::WriteColor(const Color& in, Json& out, JsonAllocator& alloc) {
  auto byte = [](float v) {
    // Clamping keeps each channel within two hex digits; 0.5 becomes 127.5, rounds to 128 and is
    // written as 80.
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  const std::string text =
      fmt::format("#{:02X}{:02X}{:02X}{:02X}", byte(in.r), byte(in.g), byte(in.b), byte(in.a));
  out.SetString(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), alloc);
}

}  // namespace engine
