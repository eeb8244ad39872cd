/*
 * Translates single field values between JSON and C++ and copies them from one object to another,
 * with the FieldCodec specialization picked at compile time from the field's type. Scalar and text
 * codecs check the JSON kind before they store anything, and report a mismatch through
 * detail::FailType. Lists pass each element to the codec of its own type, so a list of references
 * or of lists needs no extra code. References are the exception to immediate reading: Read leaves
 * a callback with the LoadContext that fills the field later, so the field must keep its address
 * until then.
 */
#pragma once
// Field codecs for the value types scenes use: booleans, integers, numbers, texts, enums,
// Vector2/Vector3 ([x, y] / [x, y, z]), colours ("#RRGGBB", "#RRGGBBAA" or [r, g, b, a] in 0..1),
// lists (JSON arrays) and references (Ref<T>: {"ref": "id"}, {"prefab": "Name"} or null).
// Included by Registry.h.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Registry.h"

namespace engine {

namespace detail {
// Callers rely on this never returning: they call a RapidJSON getter right after the check, with
// no else branch, and that getter requires the matching type.
[[noreturn]] void FailType(LoadContext& ctx, std::string_view expected, const Json& got);
// An object of the same tree for a reference: the object itself when `accept` takes it, else the
// first component of a GameObject that `accept` takes; null otherwise.
Object* AdaptReference(Object* object, bool (*accept)(Object*));
GameObject* AsGameObject(Object* object);
// Writes a reference for the driver: null or {"path": ..., "component": ...}.
void WriteReference(const Object* object, Json& out, JsonAllocator& alloc);
void ReadColor(Color& out, const Json& in, LoadContext& ctx);
void WriteColor(const Color& in, Json& out, JsonAllocator& alloc);
// Vector codecs pass the address of x, so the components must lie next to each other in x, y, z
// order. Vector2 passes count 2 and required 2, Vector3 passes 3 and 2.
void ReadFloats(float* out, int count, int required, const Json& in, LoadContext& ctx);
void WriteFloats(const float* in, int count, Json& out, JsonAllocator& alloc);
}  // namespace detail

// Assignment is enough for values that hold no pointer into the object tree, so the clone context
// is ignored. Ref<T> has its own Copy, since an assigned reference would still point into the
// original tree.
template <class T>
struct PlainCopy {
  static void Copy(T& out, const T& in, const CloneContext&) { out = in; }
};

template <>
struct FieldCodec<bool> : PlainCopy<bool> {
  static void Read(bool& out, const Json& in, LoadContext& ctx) {
    if (!in.IsBool()) detail::FailType(ctx, "true or false", in);
    out = in.GetBool();
  }
  static void Write(const bool& in, Json& out, JsonAllocator&) { out.SetBool(in); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
    : PlainCopy<T> {
  static void Read(T& out, const Json& in, LoadContext& ctx) {
    if (in.IsInt64()) {
      out = static_cast<T>(in.GetInt64());
    } else if (in.IsUint64()) {
      // Reached for values above the signed 64-bit maximum, such as 9223372036854775808; smaller
      // whole numbers already pass IsInt64. A number written as 3.0 is held as a double and passes
      // neither test.
      out = static_cast<T>(in.GetUint64());
    } else {
      detail::FailType(ctx, "a whole number", in);
    }
  }
  static void Write(const T& in, Json& out, JsonAllocator&) {
    if constexpr (std::is_signed_v<T>) {
      out.SetInt64(in);
    } else {
      out.SetUint64(in);
    }
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainCopy<T> {
  static void Read(T& out, const Json& in, LoadContext& ctx) {
    if (!in.IsNumber()) detail::FailType(ctx, "a number", in);
    // GetDouble also converts whole numbers, so a JSON 5 is accepted and becomes 5.0.
    out = static_cast<T>(in.GetDouble());
  }
  static void Write(const T& in, Json& out, JsonAllocator&) { out.SetDouble(in); }
};

template <>
struct FieldCodec<std::string> : PlainCopy<std::string> {
  static void Read(std::string& out, const Json& in, LoadContext& ctx) {
    if (!in.IsString()) detail::FailType(ctx, "a text", in);
    // Passing the length keeps a text that contains a zero character whole.
    out.assign(in.GetString(), in.GetStringLength());
  }
  static void Write(const std::string& in, Json& out, JsonAllocator& alloc) {
    // With the allocator given, RapidJSON copies the characters, so the JSON stays valid after the
    // field changes or dies.
    out.SetString(in.data(), static_cast<rapidjson::SizeType>(in.size()), alloc);
  }
};

template <>
struct FieldCodec<Vector2> : PlainCopy<Vector2> {
  static void Read(Vector2& out, const Json& in, LoadContext& ctx) {
    detail::ReadFloats(&out.x, 2, 2, in, ctx);
  }
  static void Write(const Vector2& in, Json& out, JsonAllocator& alloc) {
    detail::WriteFloats(&in.x, 2, out, alloc);
  }
};

template <>
struct FieldCodec<Vector3> : PlainCopy<Vector3> {
  static void Read(Vector3& out, const Json& in, LoadContext& ctx) {
    detail::ReadFloats(&out.x, 3, 2, in, ctx);
  }
  static void Write(const Vector3& in, Json& out, JsonAllocator& alloc) {
    detail::WriteFloats(&in.x, 3, out, alloc);
  }
};

template <>
struct FieldCodec<Color> : PlainCopy<Color> {
  static void Read(Color& out, const Json& in, LoadContext& ctx) {
    detail::ReadColor(out, in, ctx);
  }
  static void Write(const Color& in, Json& out, JsonAllocator& alloc) {
    detail::WriteColor(in, out, alloc);
  }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
  static void Read(E& out, const Json& in, LoadContext& ctx) {
    using U = std::underlying_type_t<E>;
    // Names are available only for enums that have an EnumNames table; for others this branch is
    // not compiled and only numbers are read.
    if constexpr (requires { EnumNames<E>::values; }) {
      if (in.IsString()) {
        std::string_view name(in.GetString(), in.GetStringLength());
        for (const auto& [value, text] : EnumNames<E>::values) {
          // The match is exact, including upper and lower case.
          if (text == name) {
            out = value;
            return;
          }
        }
        ctx.Fail("unknown enumeration member \"" + std::string(name) + "\"");
      }
    }
    if (!in.IsInt64()) detail::FailType(ctx, "an enumeration member", in);
    const std::int64_t number = in.GetInt64();
    if constexpr (requires { EnumNames<E>::values; }) {
      // A number must be one of the members: an unknown one would leave the value unhandled.
      std::string members;
      for (const auto& [value, text] : EnumNames<E>::values) {
        if (static_cast<std::int64_t>(value) == number) {
          out = value;
          return;
        }
        // Collected during the search so that a failure can list the choices, for example "Left
        // (0), Right (1)".
        members += (members.empty() ? "" : ", ") + std::string(text) + " (" +
                   std::to_string(static_cast<std::int64_t>(value)) + ")";
      }
      ctx.Fail(std::to_string(number) + " is not a member of the enumeration; use one of " +
               members);
    } else {
      out = static_cast<E>(static_cast<U>(number));
    }
  }
  static void Write(const E& in, Json& out, JsonAllocator& alloc) {
    if constexpr (requires { EnumNames<E>::values; }) {
      for (const auto& [value, text] : EnumNames<E>::values) {
        if (value == in) {
          out.SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), alloc);
          return;
        }
      }
    }
    // Used for enums without a table and for values the table lacks. Read refuses such a number
    // when a table exists, so that value does not survive a round trip.
    out.SetInt64(static_cast<std::int64_t>(in));
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(std::vector<T>& out, const Json& in, LoadContext& ctx) {
    if (!in.IsArray()) detail::FailType(ctx, "a list", in);
    out.clear();
    out.resize(in.Size());  // sized once: references resolved later point into the elements
    for (rapidjson::SizeType i = 0; i < in.Size(); ++i) FieldCodec<T>::Read(out[i], in[i], ctx);
  }
  static void Write(const std::vector<T>& in, Json& out, JsonAllocator& alloc) {
    out.SetArray();
    for (const T& item : in) {
      // PushBack moves the element into the array and leaves it null, so each turn starts with a
      // fresh one.
      Json element;
      FieldCodec<T>::Write(item, element, alloc);
      out.PushBack(element, alloc);
    }
  }
  static void Copy(std::vector<T>& out, const std::vector<T>& in, const CloneContext& ctx) {
    // The two lists must be distinct, because clearing the target first would otherwise empty the
    // source.
    out.clear();
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) FieldCodec<T>::Copy(out[i], in[i], ctx);
  }
};

template <class T>
struct FieldCodec<Ref<T>> {
  static T* Cast(Object* object) {
    if constexpr (std::is_same_v<T, GameObject>) {
      return detail::AsGameObject(object);
    } else {
      // The downcast holds because AdaptReference returns only an object that passed the
      // dynamic_cast test, or null. The lambda captures nothing, as it has to convert to a plain
      // function pointer.
      return static_cast<T*>(
          detail::AdaptReference(object, [](Object* o) { return dynamic_cast<T*>(o) != nullptr; }));
    }
  }
  static void Read(Ref<T>& out, const Json& in, LoadContext& ctx) {
    // Cleared first so that a JSON null, or a reference still waiting to be resolved, reads as
    // null and not as an earlier target.
    out = nullptr;
    if (in.IsNull()) return;
    // The callback holds the field by reference and runs after Read has returned. Its result is
    // false when the object found is null or has nothing of type T, and the field is then null.
    ctx.ResolveLater(in, detail::DemangledName(typeid(T)), [&out](Object* object) {
      T* target = Cast(object);
      out = target;
      return target != nullptr;
    });
  }
  static void Write(const Ref<T>& in, Json& out, JsonAllocator& alloc) {
    detail::WriteReference(in.get(), out, alloc);
  }
  static void Copy(Ref<T>& out, const Ref<T>& in, const CloneContext& ctx) {
    // The cast is unchecked, so Remap has to give back an object of the same type as the one
    // passed in, or null.
    out = static_cast<T*>(ctx.Remap(in.get()));
  }
};

}  // namespace engine
