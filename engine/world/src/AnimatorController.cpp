/*
 * Turns animator JSON into an immutable controller that animators share. Load finds the file,
 * hands its text to Parse and caches the outcome by id. Parse reads parameters, then states, then
 * transitions, because later parts name earlier ones and those names become indices into the
 * vectors. The first problem ends parsing with a null result and a message, so callers never see a
 * half-built controller.
 */
#include "engine/world/AnimatorController.h"

#include <rapidjson/document.h>

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/gfx/Sprite.h"
#include "engine/log/Log.h"

namespace engine::world {

// A linear search that returns the first match, so with duplicate names the later ones cannot be
// reached by name. Parse and Animator rely on -1 meaning not found.
int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

using Value = rapidjson::Value;

// These readers treat a missing key and a value of the wrong type alike: both give the fallback.
// They need o to be an object, which Parse checks before calling them.
std::string Str(const Value& o, const char* key) {
  auto it = o.FindMember(key);
  return it != o.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}

float Num(const Value& o, const char* key, float fallback) {
  auto it = o.FindMember(key);
  return it != o.MemberEnd() && it->value.IsNumber() ? it->value.GetFloat() : fallback;
}

bool Flag(const Value& o, const char* key) {
  auto it = o.FindMember(key);
  return it != o.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

const Value* List(const Value& o, const char* key) {
  auto it = o.FindMember(key);
  return it != o.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view json,
                                                                    std::string id,
                                                                    std::string* error) {
  // Returns nullptr so that a failing check can report and leave in one statement. The id in the
  // message tells which animator is at fault.
  auto fail = [&](std::string why) {
    if (error) *error = "animator " + id + ": " + why;
    return nullptr;
  };
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  if (doc.HasParseError() || !doc.IsObject()) return fail("not a JSON object");
  auto c = std::make_shared<AnimatorController>();
  c->id = id;
  if (const Value* ps = List(doc, "parameters"))
    for (const Value& p : ps->GetArray()) {
      if (!p.IsObject()) return fail("a parameter is not an object");
      // Bool is a placeholder here: the chain below sets the real type or rejects the parameter.
      Parameter par{Str(p, "name"), ParamType::Bool, Num(p, "default", 0)};
      const std::string type = Str(p, "type");
      if (type == "bool")
        par.type = ParamType::Bool;
      else if (type == "int")
        par.type = ParamType::Int;
      else if (type == "float")
        par.type = ParamType::Float;
      else if (type == "trigger")
        par.type = ParamType::Trigger;
      else
        return fail("parameter \"" + par.name + "\" has unknown type \"" + type + "\"");
      // Refusing empty names also lets a lookup of "" fail, which the condition check further down
      // depends on.
      if (par.name.empty()) return fail("a parameter has no name");
      c->parameters.push_back(std::move(par));
    }
  const Value* ss = List(doc, "states");
  // At least one state is required because defaultState must be a valid index.
  if (!ss || ss->Empty()) return fail("it has no states");
  for (const Value& s : ss->GetArray()) {
    if (!s.IsObject()) return fail("a state is not an object");
    // The closing -1 means that no state follows; the pass below replaces it where "next" is
    // given.
    State st{Str(s, "name"), Str(s, "clip"), Num(s, "length", 0), Flag(s, "loop"), -1};
    if (st.name.empty()) return fail("a state has no name");
    if (st.length < 0) return fail("state \"" + st.name + "\" has a negative length");
    c->states.push_back(std::move(st));
  }
  // "next" names may point forward: resolved once every state is known.
  for (rapidjson::SizeType i = 0; i < ss->Size(); ++i) {
    // Index i fits both lists, since each JSON state was either pushed in order or ended the
    // parse.
    const std::string next = Str((*ss)[i], "next");
    if (next.empty()) continue;
    c->states[i].next = c->FindState(next);
    if (c->states[i].next < 0) return fail("state \"" + next + "\" does not exist");
  }
  const std::string def = Str(doc, "default");
  // Without a "default" key the first state listed is the starting one.
  c->defaultState = def.empty() ? 0 : c->FindState(def);
  if (c->defaultState < 0) return fail("default state \"" + def + "\" does not exist");
  if (const Value* ts = List(doc, "transitions"))
    for (const Value& t : ts->GetArray()) {
      if (!t.IsObject()) return fail("a transition is not an object");
      Transition tr;
      const std::string from = Str(t, "from"), to = Str(t, "to");
      // A from of -1 stands for any state. "Any" is tested before the lookup, so a state with that
      // name cannot be used as a source.
      tr.from = from == "Any" || from.empty() ? -1 : c->FindState(from);
      tr.to = c->FindState(to);
      // A negative tr.from is ambiguous: it is valid for "Any" or an empty name and an error for a
      // name that was not found, so the text is checked again.
      if ((tr.from < 0 && from != "Any" && !from.empty()) || tr.to < 0)
        return fail("transition " + from + " -> " + to + " names a missing state");
      if (const Value* cs = List(t, "conditions"))
        for (const Value& cond : cs->GetArray()) {
          Condition cd;
          // A condition that is not an object gets an empty name, which matches no parameter, so
          // it is rejected before Str reads "op" from it.
          const std::string param = cond.IsObject() ? Str(cond, "param") : std::string();
          cd.parameter = c->FindParameter(param);
          if (cd.parameter < 0) return fail("condition on missing parameter \"" + param + "\"");
          const std::string op = Str(cond, "op");
          cd.value = Num(cond, "value", 0);
          // With no operator the condition asks for a nonzero value, the usual form for bools and
          // triggers: {"param": "jump"} holds once jump is set.
          if (op.empty())
            cd.op = Op::If;
          else if (op == "not")
            cd.op = Op::IfNot;
          else if (op == "==")
            cd.op = Op::Equals;
          else if (op == "!=")
            cd.op = Op::NotEqual;
          else if (op == ">")
            cd.op = Op::Greater;
          else if (op == "<")
            cd.op = Op::Less;
          else
            return fail("unknown condition \"" + op + "\"");
          tr.conditions.push_back(cd);
        }
      c->transitions.push_back(std::move(tr));
    }
  return c;
}

// Failures are cached as null too, so a missing or broken file is logged once and not read again.
// The cache holds its controllers until the program ends, and edits to a file after its first load
// are not picked up.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view id) {
  static std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache;
  const std::string key(id);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const AnimatorController> result;
  const auto file = gfx::ContentFile("animators/" + key, ".animator.json");
  std::ifstream in(file);
  if (file.empty() || !in) {
    log::Error("Animator \"{}\" is missing (looked for {})", key, file.string());
  } else {
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    result = Parse(text.str(), key, &error);
    if (!result) log::Error("{}", error);
  }
  cache.emplace(key, result);
  return result;
}

}  // namespace engine::world
