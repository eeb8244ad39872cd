/*
 * Turns a JSON scene or prefab file into a tree of GameObjects. A Reader is used once: Parse loads
 * the document, then BuildScene or BuildPrefab creates objects and components depth first.
 * References between them are only queued on the way and are resolved in Finish, when every id of
 * the file is known. The reader tracks the current object path and field so that an error names
 * the exact spot, and it owns the roots until they are handed out. The last two functions convert
 * between JSON literals and Arg.
 */
#include "SceneLoader.h"

#include <fmt/format.h>
#include <rapidjson/error/en.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "World.h"
#include "engine/core/Instantiate.h"
#include "engine/core/RectTransform.h"

namespace engine {

namespace {
constexpr unsigned kParseFlags =
    rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag;

std::string Quote(std::string_view s) {
  return fmt::format("\"{}\"", s);
}
}  // namespace

class SceneLoader::Reader final : public LoadContext {
 public:
  Reader(World* world, std::filesystem::path file) : world_(world), file_(std::move(file)) {}
  // Frees the roots only when building failed; Finish empties the list on success.
  ~Reader() override {
    for (GameObject* root : roots_) delete root;
  }

  // Builds the place from the current state, for example "a.json: Canvas/Button: Door.target:
  // unknown field". Code that moves to another object or field must keep objectPath_ and field_ up
  // to date.
  [[noreturn]] void Fail(std::string_view message) const override {
    std::string where = file_.string();
    if (!objectPath_.empty()) where += ": " + objectPath_;
    if (!field_.empty()) where += ": " + field_;
    throw SceneError(fmt::format("{}: {}", where, message));
  }

  void ResolveLater(const Json& value, std::string_view expected,
                    std::function<bool(Object*)> assign) override {
    // The path and field are copied because both will have moved on by the time Finish reports a
    // bad reference.
    Pending p{"", false, std::string(expected), std::move(assign), objectPath_, field_};
    const Json* ref = value.IsObject() ? FindMember(value, "ref") : nullptr;
    const Json* prefab = value.IsObject() ? FindMember(value, "prefab") : nullptr;
    // Exactly one member is required, so {"ref": "door", "x": 1} is rejected rather than half
    // understood.
    if (value.IsObject() && value.MemberCount() == 1 && ref && ref->IsString()) {
      p.id = ref->GetString();
    } else if (value.IsObject() && value.MemberCount() == 1 && prefab && prefab->IsString()) {
      p.id = prefab->GetString();
      p.prefab = true;
    } else {
      Fail(R"(expected a reference: {"ref": "id"}, {"prefab": "Name"} or null)");
    }
    pending_.push_back(std::move(p));
  }

  void Parse() {
    // Binary mode keeps the bytes as they are in the file, so the error offset below can be looked
    // up there.
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
      throw SceneError(
          fmt::format("{}: cannot be read (missing file or no permission)", file_.string()));
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    doc_.Parse<kParseFlags>(content.c_str(), content.size());
    if (doc_.HasParseError()) {
      throw SceneError(fmt::format("{}: invalid JSON at byte {}: {}", file_.string(),
                                   doc_.GetErrorOffset(),
                                   rapidjson::GetParseError_En(doc_.GetParseError())));
    }
    if (!doc_.IsObject()) Fail("the file must hold one JSON object");
  }

  std::vector<GameObject*> BuildScene() {
    CheckKeys(doc_, {"objects"}, "file");
    const Json* objects = FindMember(doc_, "objects");
    if (!objects || !objects->IsArray()) Fail(R"(a scene file holds {"objects": [...]})");
    // Each root enters roots_ as soon as it is complete, so a failure in a later one still frees
    // it.
    for (const Json& desc : objects->GetArray()) roots_.push_back(BuildObject(desc, nullptr));
    return Finish();
  }

  GameObject* BuildPrefab(std::string_view name) {
    CheckKeys(doc_, {"object"}, "file");
    const Json* object = FindMember(doc_, "object");
    if (!object) Fail(R"(a prefab file holds {"object": {...}})");
    roots_.push_back(BuildObject(*object, nullptr));
    GameObject* root = roots_.front();
    // Kept before references resolve, so that prefabs may refer to each other.
    world_->prefabs.emplace(std::string(name), root);
    try {
      Finish();
    } catch (...) {
      // The entry must go before the exception leaves, because the reader's destructor then
      // deletes the template it points to.
      world_->prefabs.erase(std::string(name));  // roots_ still owns the template
      throw;
    }
    // Finish has emptied roots_, so the template now outlives the reader and is reached through
    // world_->prefabs.
    return root;
  }

 private:
  // One reference waiting for its target. assign stores the target and returns false when its type
  // doesn't fit; expected is the type name for that message.
  struct Pending {
    std::string id;
    bool prefab = false;
    std::string expected;
    std::function<bool(Object*)> assign;
    std::string objectPath;
    std::string field;
  };

  static const Json* FindMember(const Json& object, const char* key) {
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
  }

  // Makes a misspelt key an error instead of a silently ignored setting. A new key in the format
  // must also be added to the list at the matching call.
  void CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed,
                 std::string_view what) const {
    for (const auto& m : object.GetObject()) {
      const std::string_view key(m.name.GetString(), m.name.GetStringLength());
      bool known = false;
      for (std::string_view a : allowed) known = known || a == key;
      if (!known) Fail(fmt::format("unknown key {} in the {}", Quote(key), what));
    }
  }

  // The fallback covers only an absent key; a present value of the wrong type, null included, is
  // an error.
  std::string Text(const Json& object, const char* key, std::string fallback) const {
    const Json* v = FindMember(object, key);
    if (!v) return fallback;
    if (!v->IsString()) Fail(fmt::format("{} must be a text", Quote(key)));
    return v->GetString();
  }

  bool Flag(const Json& object, const char* key, bool fallback) const {
    const Json* v = FindMember(object, key);
    if (!v) return fallback;
    if (!v->IsBool()) Fail(fmt::format("{} must be true or false", Quote(key)));
    return v->GetBool();
  }

  template <class T>
  void Value(const Json& object, const char* key, T& out) {
    const Json* v = FindMember(object, key);
    if (!v) return;
    field_ = key;
    FieldCodec<T>::Read(out, *v, *this);
    field_.clear();
  }

  // Objects and components share one id space per file, so a component can't reuse its object's
  // id. An empty id means none was given.
  void Register(const std::string& id, Object* object) {
    if (id.empty()) return;
    if (!ids_.emplace(id, object).second) Fail(fmt::format("the id {} is used twice", Quote(id)));
  }

  GameObject* BuildObject(const Json& desc, GameObject* parent) {
    // For a child, objectPath_ still holds the parent's path at this point; it is put back before
    // returning so that siblings start from the same prefix.
    const std::string parentPath = parent ? objectPath_ : std::string();
    if (!desc.IsObject()) Fail("an object description must be a JSON object");
    std::string name = Text(desc, "name", "");
    // Set before the name is checked: a nameless child of "Canvas" is reported at "Canvas/", which
    // at least points to its parent.
    objectPath_ = parentPath.empty() ? name : parentPath + "/" + name;
    if (name.empty()) Fail(R"(an object needs a "name")");
    CheckKeys(desc, {"name", "tag", "active", "id", "transform", "rect", "components", "children"},
              "object");
    const Json* transform = FindMember(desc, "transform");
    const Json* rect = FindMember(desc, "rect");
    if (transform && rect) Fail(R"(an object has either "transform" or "rect", not both)");

    // A root is freed here on failure; a child is freed with its root.
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name), rect != nullptr));
    GameObject* object = owned.get();
    if (parent) {
      // Ownership passes to the parent's tree before the object is filled, so an exception further
      // down must not free it here as well.
      owned.release();
      object->transform_->AttachTo(parent);
    }
    FillObject(*object, desc, transform, rect);
    objectPath_ = parentPath;
    return parent ? object : owned.release();
  }

  void FillObject(GameObject& object, const Json& desc, const Json* transform, const Json* rect) {
    object.tag_ = Text(desc, "tag", "Untagged");
    object.activeSelf_ = Flag(desc, "active", true);
    // The id is only recorded; references to it may stand earlier or later in the file.
    Register(Text(desc, "id", ""), &object);
    if (transform) ReadTransform(object.transform(), *transform);
    // The cast holds because BuildObject created the object with a RectTransform exactly when
    // "rect" is present.
    if (rect) ReadRect(static_cast<RectTransform&>(object.transform()), *rect);
    if (const Json* components = FindMember(desc, "components")) {
      if (!components->IsArray()) Fail(R"("components" must be a list)");
      for (const Json& c : components->GetArray()) BuildComponent(object, c);
    }
    if (const Json* children = FindMember(desc, "children")) {
      if (!children->IsArray()) Fail(R"("children" must be a list)");
      const std::string here = objectPath_;
      for (const Json& child : children->GetArray()) {
        BuildObject(child, &object);
        objectPath_ = here;
      }
    }
  }

  void ReadTransform(Transform& t, const Json& desc) {
    if (!desc.IsObject()) Fail(R"("transform" must be an object)");
    CheckKeys(desc, {"position", "rotation", "scale"}, "transform");
    // Written straight into the members, which is enough for a plain transform; ReadRect uses the
    // setters for its layout values.
    Value(desc, "position", t.localPosition_);
    Value(desc, "rotation", t.localEuler_);
    Value(desc, "scale", t.localScale_);
  }

  void ReadRect(RectTransform& t, const Json& desc) {
    if (!desc.IsObject()) Fail(R"("rect" must be an object)");
    CheckKeys(
        desc,
        {"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition", "rotation", "scale"},
        "rect");
    auto read = [&](const char* key, Vector2 (RectTransform::*get)() const,
                    void (RectTransform::*set)(Vector2)) {
      // Starts from the current value, so an absent key writes back what was already there.
      Vector2 v = (t.*get)();
      Value(desc, key, v);
      (t.*set)(v);
    };
    read("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin);
    read("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax);
    read("pivot", &RectTransform::pivot, &RectTransform::SetPivot);
    read("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta);
    read("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
    Value(desc, "rotation", t.localEuler_);
    Value(desc, "scale", t.localScale_);
  }

  void BuildComponent(GameObject& object, const Json& desc) {
    if (!desc.IsObject()) Fail("a component description must be a JSON object");
    CheckKeys(desc, {"type", "id", "enabled", "fields"}, "component");
    const std::string typeName = Text(desc, "type", "");
    if (typeName.empty()) Fail(R"(a component needs a "type")");
    const TypeInfo* type = ComponentRegistry::Find(typeName);
    if (!type) {
      Fail(
          fmt::format("unknown component type {} (is its module's Register...Components() "
                      "called?)",
                      Quote(typeName)));
    }
    std::unique_ptr<Component> created = type->Create();
    if (!created) Fail(fmt::format("{} cannot be added as a component", Quote(typeName)));
    // The component is attached before its fields are read, so from here on it belongs to the
    // object and is freed with it.
    Component& c = object.AttachComponent(std::move(created), *type);
    c.enabled_ = Flag(desc, "enabled", true);
    Register(Text(desc, "id", ""), &c);
    const Json* fields = FindMember(desc, "fields");
    // Without "fields" the component keeps the values its constructor gave it.
    if (!fields) return;
    if (!fields->IsObject()) Fail(R"("fields" must be an object)");
    for (const auto& m : fields->GetObject()) {
      const std::string fieldName(m.name.GetString(), m.name.GetStringLength());
      // Gives errors a place such as "Door.speed", including those raised later for a reference
      // queued by this field.
      field_ = typeName + "." + fieldName;
      const FieldInfo* info = type->FindField(fieldName);
      if (!info) Fail("unknown field");
      info->read(c, m.value, *this);
    }
    field_.clear();
  }

  // Resolves the queued references, then releases the roots to the caller. It must run after the
  // whole tree is built, since a reference may name an id further down the file.
  std::vector<GameObject*> Finish() {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      Pending& p = pending_[i];
      // Restores the place where the reference was written, so that Fail points there and not at
      // the last object built.
      objectPath_ = p.objectPath;
      field_ = p.field;
      Object* target = nullptr;
      if (p.prefab) {
        // Prefab names are looked up across files, while plain ids are searched only among those
        // of this file.
        target = &engine::LoadPrefab(p.id);
      } else {
        auto it = ids_.find(p.id);
        if (it == ids_.end()) Fail(fmt::format("unknown reference {}", Quote(p.id)));
        target = it->second;
      }
      if (!p.assign(target)) {
        Fail(fmt::format("{} {} is not a {}", p.prefab ? "prefab" : "reference", Quote(p.id),
                         p.expected));
      }
    }
    std::vector<GameObject*> out;
    // Swapping leaves roots_ empty, which is what stops the destructor from deleting the objects.
    // When a reference fails, this isn't reached and the tree is freed.
    out.swap(roots_);
    return out;
  }

  World* world_;
  std::filesystem::path file_;
  rapidjson::Document doc_;
  std::vector<GameObject*> roots_;  // owned until handed out
  std::map<std::string, Object*, std::less<>> ids_;
  std::vector<Pending> pending_;
  std::string objectPath_;
  std::string field_;
};

std::vector<GameObject*> SceneLoader::LoadScene(std::string_view,
                                                const std::filesystem::path& file) {
  // The world may be null here: the reader itself uses it only to store prefabs.
  Reader reader(CurrentWorldOrNull(), file);
  reader.Parse();
  return reader.BuildScene();
}

GameObject& SceneLoader::LoadPrefab(World& world, std::string_view name,
                                    const std::filesystem::path& file) {
  Reader reader(&world, file);
  reader.Parse();
  return *reader.BuildPrefab(name);
}

Arg detail::ArgFromJson(const Json& v) {
  if (v.IsBool()) return Arg(v.GetBool());
  // Integers are tested before general numbers, because they would pass that test too. So 3
  // becomes an int64 and 2.5 a double, as does an integer too large for int64.
  if (v.IsInt64()) return Arg(v.GetInt64());
  if (v.IsNumber()) return Arg(v.GetDouble());
  if (v.IsString()) return Arg(std::string(v.GetString(), v.GetStringLength()));
  // Null, arrays and objects all give an empty argument.
  return Arg();
}

// The counterpart of ArgFromJson. any_cast matches exact types only, so an argument holding
// anything but these four is written as null.
void detail::WriteArg(const Arg& arg, Json& out, JsonAllocator& alloc) {
  const std::any& v = arg.value();
  if (auto* b = std::any_cast<bool>(&v)) {
    out.SetBool(*b);
  } else if (auto* i = std::any_cast<std::int64_t>(&v)) {
    out.SetInt64(*i);
  } else if (auto* d = std::any_cast<double>(&v)) {
    out.SetDouble(*d);
  } else if (auto* s = std::any_cast<std::string>(&v)) {
    // Passing the allocator makes the document copy the text, so it doesn't depend on the lifetime
    // of arg.
    out.SetString(s->data(), static_cast<rapidjson::SizeType>(s->size()), alloc);
  } else {
    out.SetNull();
  }
}

}  // namespace engine
