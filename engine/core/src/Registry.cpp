/*
 * Keeps the process-wide table of component types and the reflection data used to create them, set
 * their fields and call their methods by name. ComponentRegistry::Add stores a TypeInfo and then
 * lets the type's reflect function fill it through a TypeBuilder. Later lookups go by name to the
 * TypeInfo, and from there to its fields, methods or factory. The demangling helpers derive a
 * default name from a C++ type.
 */
#include "engine/core/Registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
// byType owns each TypeInfo and byName only points at it, so both entries must be added together.
// The unique_ptr keeps a TypeInfo's address stable when the hash table grows.
struct Tables {
  std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
  std::map<std::string, TypeInfo*, std::less<>> byName;
};
Tables& Registry() {
  // Built on first use, so a registration that runs during static initialisation still finds a
  // constructed table.
  static Tables tables;
  return tables;
}
}  // namespace

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (const FieldInfo& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
  for (const MethodInfo& m : methods_)
    if (m.name == name) return &m;
  return nullptr;
}

// Returns null for a type registered without a factory, so callers must check the result.
std::unique_ptr<Component> TypeInfo::Create() const {
  return create_ ? create_() : nullptr;
}

void TypeBuilder::AddField(FieldInfo field) {
  for (FieldInfo& existing : type_.fields_) {
    if (existing.name == field.name) {
      existing = std::move(field);  // a derived type redeclares a base field
      return;
    }
  }
  type_.fields_.push_back(std::move(field));
}

TypeBuilder& TypeBuilder::AddMethod(std::string name, bool takesArgument,
                                    std::function<void(Component&, const Arg&)> invoke) {
  // A method declared again under the same name replaces the earlier one in its slot, so
  // FindMethod can't meet a stale duplicate.
  for (MethodInfo& existing : type_.methods_) {
    if (existing.name == name) {
      existing.takesArgument = takesArgument;
      existing.invoke = std::move(invoke);
      return *this;
    }
  }
  type_.methods_.push_back({std::move(name), takesArgument, std::move(invoke)});
  return *this;
}

TypeInfo& ComponentRegistry::Add(std::type_index id, std::string name,
                                 std::function<std::unique_ptr<Component>()> create,
                                 std::uint8_t callbacks, void (*reflect)(TypeBuilder&)) {
  Tables& t = Registry();
  // Registering the same C++ type again returns the first entry and ignores the new arguments.
  if (auto it = t.byType.find(id); it != t.byType.end()) return *it->second;
  if (t.byName.count(name))
    throw std::logic_error("two component types are named \"" + name +
                           "\"; give one of them a static TypeName()");
  auto info = std::make_unique<TypeInfo>();
  info->name_ = name;
  info->create_ = std::move(create);
  info->callbacks_ = callbacks;
  TypeInfo& ref = *info;
  t.byName.emplace(std::move(name), info.get());
  t.byType.emplace(id, std::move(info));
  if (reflect) {
    TypeBuilder builder(ref);
    reflect(builder);
  }
  return ref;
}

const TypeInfo* ComponentRegistry::Find(std::string_view name) {
  Tables& t = Registry();
  auto it = t.byName.find(name);
  return it == t.byName.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> ComponentRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : Registry().byName) out.push_back(info);
  return out;
}

std::string ComponentRegistry::NameFromTypeId(const std::type_info& id) {
  std::string full = detail::DemangledName(id);
  // A template name stays whole because its arguments may hold "::": "Box<a::B>" would be cut to
  // "B>". A plain "game::Door" becomes "Door".
  if (full.find('<') != std::string::npos) return full;
  const auto colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string detail::DemangledName(const std::type_info& id) {
  int status = 0;
  char* name = abi::__cxa_demangle(id.name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && name) ? name : id.name();
  // __cxa_demangle allocates its result with malloc, so it is released with free; on failure it is
  // null, which free accepts.
  std::free(name);
  return out;
}

bool InvokeMethod(Component& target, std::string_view method, const Arg& arg) {
  const MethodInfo* m = target.typeInfo().FindMethod(method);
  // False means only that the method doesn't exist; exceptions from the call itself reach the
  // caller.
  if (!m) return false;
  m->invoke(target, arg);
  return true;
}

void detail::ThrowArgument(const std::string& where, std::string_view expected, const Arg& got) {
  throw ArgumentError(where + " takes " + std::string(expected) + ", not " + got.Describe());
}

// Accepts just the two numeric types an Arg is matched against here; for a bool or text it returns
// false and leaves out untouched. Integers beyond 2^53 may be rounded by the conversion.
bool detail::ArgToNumber(const Arg& arg, double& out) {
  const std::any& v = arg.value();
  if (auto* i = std::any_cast<std::int64_t>(&v)) {
    out = static_cast<double>(*i);
    return true;
  }
  if (auto* d = std::any_cast<double>(&v)) {
    out = *d;
    return true;
  }
  return false;
}

}  // namespace engine
