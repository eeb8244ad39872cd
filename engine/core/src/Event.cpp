/*
 * Holds two kinds of handler: bindings read from JSON, which name a component type and method, and
 * listeners added in code. Invoke calls the bindings first, then the listeners. FieldCodec<Event>
 * reads, writes and copies bindings only; Read checks the names against the registry at once but
 * leaves object references to ResolveLater. Invoke looks the component up anew on each call, so it
 * copes with targets that have gone.
 */
#include "engine/core/Event.h"

#include <fmt/format.h>

#include "SceneLoader.h"
#include "World.h"
#include "engine/log/Log.h"

namespace engine {

void Event::AddListener(Listener listener) {
  listeners_.push_back({false, nullptr, std::move(listener)});
}

// Holds the owner through a Ref, so once the owner is destroyed Invoke skips the listener; the
// entry itself is not removed there.
void Event::AddListener(const Object& owner, Listener listener) {
  listeners_.push_back({true, Ref<Object>(const_cast<Object*>(&owner)), std::move(listener)});
}

void Event::Invoke(const Arg& arg) const {
  // The count is taken once, so bindings added by a handler wait for the next Invoke; the second
  // test in the loop covers a list that a handler has shortened.
  const std::size_t bindings = bindings_.size();
  for (std::size_t i = 0; i < bindings && i < bindings_.size(); ++i) {
    const Binding b = bindings_[i];  // a handler may change the list
    GameObject* target = b.target.get();
    Component* c = target ? target->GetComponent(b.component) : nullptr;
    if (!c) {
      log::Warning("Event: no {} on the bound target ({}); handler {} skipped", b.component,
                   target ? target->path() : "destroyed", b.method);
      continue;
    }
    Arg bound = b.argument;
    // An object argument is looked up at call time, so a destroyed one skips the handler instead
    // of reaching it as null.
    if (b.argumentIsObject) {
      GameObject* object = b.argumentObject.get();
      if (!object) {
        log::Warning("Event: the object argument of {}.{} on {} is gone; handler skipped",
                     b.component, b.method, target->path());
        continue;
      }
      bound = Arg(object);
    }
    World::Guard(c, "A bound handler", [&] {
      // The binding's own argument wins over the one given to Invoke; without one, the caller's
      // arg is passed through.
      if (!InvokeMethod(*c, b.method, b.hasArgument ? bound : arg))
        log::Warning("Event: {} has no handler {}", b.component, b.method);
    });
  }
  // Iterates over a copy, so a listener may change the list while it runs; the change counts from
  // the next Invoke.
  const std::vector<Runtime> listeners = listeners_;
  for (const Runtime& l : listeners) {
    // The owned flag is needed because a null owner alone could mean either "never had one" or
    // "destroyed".
    if (l.owned && !l.owner) continue;
    if (!l.listener) continue;
    const auto* owner = dynamic_cast<const Component*>(l.owner.get());
    World::Guard(owner, "An event listener", [&] { l.listener(arg); });
  }
}

void FieldCodec<Event>::Read(Event& out, const Json& in, LoadContext& ctx) {
  out.bindings_.clear();
  if (!in.IsArray()) detail::FailType(ctx, "a list of handler bindings", in);
  out.bindings_.resize(in.Size());  // sized once: targets resolve into the elements later
  for (rapidjson::SizeType i = 0; i < in.Size(); ++i) {
    const Json& b = in[i];
    Event::Binding& binding = out.bindings_[i];
    // The empty iterators are placeholders for a b that is not an object; the test below checks
    // IsObject first, so they are never compared.
    const auto target = b.IsObject() ? b.FindMember("target") : Json::ConstMemberIterator();
    const auto method = b.IsObject() ? b.FindMember("method") : Json::ConstMemberIterator();
    if (!b.IsObject() || target == b.MemberEnd() || method == b.MemberEnd() ||
        !method->value.IsString()) {
      ctx.Fail(
          R"(a handler binding is {"target": {"ref": "id"}, "method": "Type.handler", "arg": literal})");
    }
    for (const auto& m : b.GetObject()) {
      const std::string_view key = m.name.GetString();
      if (key != "target" && key != "method" && key != "arg")
        ctx.Fail(fmt::format("unknown key \"{}\" in a handler binding", key));
    }
    const std::string call = method->value.GetString();
    // Splits at the first dot: "Door.Open" gives component "Door" and method "Open".
    const auto dot = call.find('.');
    if (dot == std::string::npos) ctx.Fail(fmt::format("\"{}\" is not Type.handler", call));
    binding.component = call.substr(0, dot);
    binding.method = call.substr(dot + 1);
    const TypeInfo* type = ComponentRegistry::Find(binding.component);
    if (!type)
      ctx.Fail(fmt::format("unknown component type \"{}\" in a binding", binding.component));
    const MethodInfo* handler = type->FindMethod(binding.method);
    if (!handler)
      ctx.Fail(fmt::format("{} has no handler \"{}\"", binding.component, binding.method));
    // An arg of null counts as no arg, so the handler gets whatever Invoke is given.
    if (auto arg = b.FindMember("arg"); arg != b.MemberEnd() && !arg->value.IsNull()) {
      if (!handler->takesArgument) ctx.Fail(fmt::format("{} takes no argument", call));
      binding.hasArgument = true;
      if (arg->value.IsObject()) {
        binding.argumentIsObject = true;
        Ref<GameObject>* argSlot = &binding.argumentObject;
        // The lambda keeps a pointer into bindings_, so the list must not be resized, nor the
        // element moved, before references are resolved. A reference to a component is taken as
        // its GameObject.
        ctx.ResolveLater(arg->value, "GameObject", [argSlot](Object* o) {
          GameObject* go = detail::AsGameObject(o);
          *argSlot = go;
          return go != nullptr;
        });
      } else {
        binding.argument = detail::ArgFromJson(arg->value);
        if (binding.argument.empty())
          ctx.Fail(R"(a binding's argument is a literal or an object reference {"ref": "id"})");
      }
    }
    Ref<GameObject>* slot = &binding.target;
    ctx.ResolveLater(target->value, "GameObject", [slot](Object* o) {
      GameObject* go = detail::AsGameObject(o);
      *slot = go;
      return go != nullptr;
    });
  }
}

void FieldCodec<Event>::Write(const Event& in, Json& out, JsonAllocator& alloc) {
  out.SetArray();
  for (const Event::Binding& b : in.bindings_) {
    Json item(rapidjson::kObjectType);
    Json target;
    detail::WriteReference(b.target.get(), target, alloc);
    item.AddMember("target", target, alloc);
    const std::string call = b.component + "." + b.method;
    item.AddMember("method", Json(call.c_str(), alloc), alloc);
    if (b.hasArgument) {
      Json arg;
      if (b.argumentIsObject)
        detail::WriteReference(b.argumentObject.get(), arg, alloc);
      else
        detail::WriteArg(b.argument, arg, alloc);
      item.AddMember("arg", arg, alloc);
    }
    out.PushBack(item, alloc);
  }
}

// Listeners added in code are not copied. Each bound object goes through Remap, which for a clone
// turns objects inside the copied tree into their copies and leaves those outside as they are.
void FieldCodec<Event>::Copy(Event& out, const Event& in, const CloneContext& ctx) {
  out.bindings_ = in.bindings_;
  for (Event::Binding& b : out.bindings_) {
    b.target = detail::AsGameObject(ctx.Remap(b.target.get()));
    if (b.argumentIsObject)
      b.argumentObject = detail::AsGameObject(ctx.Remap(b.argumentObject.get()));
  }
}

}  // namespace engine
