#pragma once
// The component registry: each component type is registered once with its serialized fields and
// the handlers that may be called by name. The same table loads scene and prefab files, copies
// objects in Instantiate, delivers SendMessage and bound events, and lets the automation driver
// read fields and call handlers.
//
// Declaring a type:
//   class Blinker : public engine::Component {
//    public:
//     float period = 1;
//     engine::Ref<engine::GameObject> target;
//     void Toggle(bool on);
//     static void Reflect(engine::TypeBuilder& t) {
//       t.Field("period", &Blinker::period).Field("target", &Blinker::target);
//       t.Method("Toggle", &Blinker::Toggle);
//     }
//   };
// A derived component calls its base's Reflect first. The registered name is the class name
// without namespaces (or T::TypeName() when the class defines it); two types of one name are
// refused at registration.
//
// Registration: AddComponent<T> registers T on first use; types that are only named in files must
// be registered before the files load. Each module therefore exposes a RegisterXComponents()
// function that the application (and each test) calls; ComponentRegistry::Register<T>() is
// idempotent. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Arg.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

namespace engine {

class Component;
class Transform;

using Json = rapidjson::Value;
using JsonAllocator = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;

// A scene or prefab file that cannot be loaded. The message names the file, the object path and
// the field.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A handler called by name with an argument it cannot take.
class ArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Names of an enumeration's members as serialized in files. Specialize for enums used in fields:
//   template <> struct engine::EnumNames<Side> {
//     static constexpr std::array<std::pair<Side, std::string_view>, 2> values{
//         {{Side::Left, "Left"}, {Side::Right, "Right"}}};
//   };
// Without a specialization an enum field reads and writes its number.
template <class E>
struct EnumNames;

// Given to FieldCodec::Read while a file is read.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Throws SceneError naming the file, the object path and the current field.
  [[noreturn]] virtual void Fail(std::string_view message) const = 0;
  // Reads a reference ({"ref": "id"} to an object or component of the same file,
  // {"prefab": "Name"} to a prefab's root) and calls `assign` once every object of the file
  // exists; `assign` returns false when the object is of the wrong kind.
  virtual void ResolveLater(const Json& value, std::string_view expected,
                            std::function<bool(Object*)> assign) = 0;
};

// Given to FieldCodec::Copy while Instantiate copies an object tree.
class CloneContext {
 public:
  virtual ~CloneContext() = default;
  // The copy of an object or component inside the copied tree, or `original` itself.
  virtual Object* Remap(Object* original) const = 0;
};

// How a field type is read from a file, written for the driver and copied by Instantiate.
// Specialize for further value types:
//   static void Read(T& out, const Json& in, LoadContext& ctx);
//   static void Write(const T& in, Json& out, JsonAllocator& alloc);
//   static void Copy(T& out, const T& in, const CloneContext& ctx);
template <class T, class Enable = void>
struct FieldCodec;

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, LoadContext&)> read;
  std::function<void(const Component&, Json&, JsonAllocator&)> write;
  std::function<void(Component&, const Component&, const CloneContext&)> copy;
};

struct MethodInfo {
  std::string name;
  bool takesArgument = false;
  // Throws ArgumentError when the argument does not fit.
  std::function<void(Component&, const Arg&)> invoke;
};

class TypeInfo {
 public:
  const std::string& name() const { return name_; }
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  // A new default instance; null for Transform types (they come with their object).
  std::unique_ptr<Component> Create() const;
  // Which per-frame callbacks the type overrides (bit 0 FixedUpdate, 1 Update, 2 LateUpdate).
  std::uint8_t callbacks() const { return callbacks_; }

 private:
  friend class TypeBuilder;
  friend class ComponentRegistry;
  std::string name_;
  std::function<std::unique_ptr<Component>()> create_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  std::uint8_t callbacks_ = 0;
};

namespace detail {
// The component as its concrete type (checked where the template is used).
template <class C, class B>
C& As(B& c) {
  return static_cast<C&>(c);
}
// Converts a handler argument to the parameter type A; throws ArgumentError.
template <class A>
decltype(auto) ArgCast(const Arg& arg, const std::string& where);
}  // namespace detail

class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& type) : type_(type) {}

  template <class C, class M>
  TypeBuilder& Field(std::string name, M C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](Component& c, const Json& in, LoadContext& ctx) {
      FieldCodec<M>::Read(detail::As<C>(c).*member, in, ctx);
    };
    f.write = [member](const Component& c, Json& out, JsonAllocator& alloc) {
      FieldCodec<M>::Write(detail::As<const C>(c).*member, out, alloc);
    };
    f.copy = [member](Component& dst, const Component& src, const CloneContext& ctx) {
      FieldCodec<M>::Copy(detail::As<C>(dst).*member, detail::As<const C>(src).*member, ctx);
    };
    AddField(std::move(f));
    return *this;
  }

  template <class C, class R>
  TypeBuilder& Method(std::string name, R (C::*fn)()) {
    return AddMethod(std::move(name), false,
                     [fn](Component& c, const Arg&) { (detail::As<C>(c).*fn)(); });
  }
  template <class C, class R, class A>
  TypeBuilder& Method(std::string name, R (C::*fn)(A)) {
    std::string where = type_.name() + "." + name;
    return AddMethod(std::move(name), true, [fn, where](Component& c, const Arg& arg) {
      (detail::As<C>(c).*fn)(detail::ArgCast<A>(arg, where));
    });
  }

 private:
  void AddField(FieldInfo field);
  TypeBuilder& AddMethod(std::string name, bool takesArgument,
                         std::function<void(Component&, const Arg&)> invoke);
  TypeInfo& type_;
};

class ComponentRegistry {
 public:
  // Registers T (once) and returns its type record.
  template <class T>
  static const TypeInfo& Register();
  static const TypeInfo* Find(std::string_view name);
  static std::vector<const TypeInfo*> All();

 private:
  static TypeInfo& Add(std::type_index id, std::string name,
                       std::function<std::unique_ptr<Component>()> create, std::uint8_t callbacks,
                       void (*reflect)(TypeBuilder&));
  static std::string NameFromTypeId(const std::type_info& id);
};

// Calls a registered handler on a component; false when the type has no such handler.
// Throws ArgumentError when the argument does not fit.
bool InvokeMethod(Component& target, std::string_view method, const Arg& arg = {});

// ---------------------------------------------------------------------------------------------
// Implementation details of the templates above.

namespace detail {

template <class T>
constexpr std::uint8_t CallbackMask() {
  std::uint8_t mask = 0;
  // A callback that cannot be named from here (declared private) counts as overridden.
  if constexpr (requires { &T::FixedUpdate; }) {
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= 1;
  } else {
    mask |= 1;
  }
  if constexpr (requires { &T::Update; }) {
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= 2;
  } else {
    mask |= 2;
  }
  if constexpr (requires { &T::LateUpdate; }) {
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= 4;
  } else {
    mask |= 4;
  }
  return mask;
}

[[noreturn]] void ThrowArgument(const std::string& where, std::string_view expected,
                                const Arg& got);
bool ArgToNumber(const Arg& arg, double& out);

template <class A>
decltype(auto) ArgCast(const Arg& arg, const std::string& where) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, Arg>) {
    return (arg);
  } else if constexpr (std::is_same_v<D, bool>) {
    if (const bool* b = std::any_cast<bool>(&arg.value())) return *b;
    ThrowArgument(where, "a boolean", arg);
  } else if constexpr (std::is_arithmetic_v<D> || std::is_enum_v<D>) {
    double v = 0;
    if (!ArgToNumber(arg, v)) ThrowArgument(where, "a number", arg);
    return static_cast<D>(v);
  } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
    if (const std::string* s = std::any_cast<std::string>(&arg.value())) return D(*s);
    ThrowArgument(where, "a text", arg);
  } else if constexpr (std::is_pointer_v<D>) {
    using P = std::remove_cv_t<std::remove_pointer_t<D>>;
    if (arg.empty()) return static_cast<D>(nullptr);
    if (P* const* p = std::any_cast<P*>(&arg.value())) return static_cast<D>(*p);
    ThrowArgument(where, "an object", arg);
  } else if constexpr (std::is_lvalue_reference_v<A>) {
    using P = std::remove_reference_t<A>;
    using M = std::remove_cv_t<P>;
    if (M* const* p = std::any_cast<M*>(&arg.value()); p && *p) return static_cast<P&>(**p);
    ThrowArgument(where, "an object", arg);
  } else {
    if (const D* v = std::any_cast<D>(&arg.value())) return D(*v);
    ThrowArgument(where, "a value of the handler's type", arg);
  }
}

std::string DemangledName(const std::type_info& id);

}  // namespace detail

template <class T>
const TypeInfo& ComponentRegistry::Register() {
  static const TypeInfo& info = []() -> TypeInfo& {
    std::string name;
    if constexpr (requires { T::TypeName(); }) {
      name = std::string(T::TypeName());
    } else {
      name = NameFromTypeId(typeid(T));
    }
    std::function<std::unique_ptr<Component>()> create;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T> &&
                  !std::is_base_of_v<Transform, T>) {
      create = [] {
        return std::unique_ptr<Component>(std::make_unique<T>());
      };
    }
    void (*reflect)(TypeBuilder&) = nullptr;
    if constexpr (requires(TypeBuilder & b) { T::Reflect(b); }) reflect = &T::Reflect;
    return Add(std::type_index(typeid(T)), std::move(name), std::move(create),
               detail::CallbackMask<T>(), reflect);
  }();
  return info;
}

}  // namespace engine

#include "engine/core/FieldCodecs.h"
