/*
 * Serves sprites named Folder/Name from the resource root and builds game objects from them.
 * Instantiate loads the sprite, reads an optional JSON descriptor beside it, then creates an
 * object with a renderer and whatever else the descriptor asks for. Sprites and animator
 * controllers stay in two process-wide caches until ClearCache. The caches have no lock, so calls
 * must not overlap between threads.
 */
#include "engine/assets/Resources.h"

#include <rapidjson/document.h>

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Component.h"
#include "engine/log/Log.h"
#include "engine/storage/Settings.h"
#include "engine/world/Animator.h"
#include "engine/world/SpriteRenderer.h"

namespace engine::assets {

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::shared_ptr<const gfx::Sprite>, std::less<>>& SpriteCache() {
  static std::map<std::string, std::shared_ptr<const gfx::Sprite>, std::less<>> cache;
  return cache;
}

std::map<std::string, std::shared_ptr<const world::AnimatorController>, std::less<>>&
ControllerCache() {
  static std::map<std::string, std::shared_ptr<const world::AnimatorController>, std::less<>> cache;
  return cache;
}

// Keeps a name inside its folder by allowing a single path element only. The explicit length 3
// keeps the NUL in the set of refused characters; a plain literal would end before it. Two dots in
// a row are refused anywhere, so "a..b" fails too.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

// Null means the file did not open; an empty file gives an empty string.
std::optional<std::string> ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream all;
  all << in.rdbuf();
  return std::move(all).str();
}

std::shared_ptr<const world::AnimatorController> LoadController(const fs::path& folder,
                                                                std::string_view name) {
  const std::string key = (folder / name).string();
  // A stored null counts as a hit, so a missing or invalid controller is reported once, then stays
  // null until ClearCache.
  if (auto it = ControllerCache().find(key); it != ControllerCache().end()) return it->second;
  std::shared_ptr<const world::AnimatorController> controller;
  if (PlainName(name)) {
    const fs::path file = folder / (std::string(name) + ".animator.json");
    if (auto text = ReadText(file)) {
      std::string error;
      controller = world::AnimatorController::Parse(*text, std::string(name), &error);
      if (!controller) log::Error("Animator controller {} is invalid: {}", file.string(), error);
    } else {
      log::Error("Animator controller {} is missing", file.string());
    }
  }
  ControllerCache().emplace(key, controller);
  return controller;
}

// The caller must pass a JSON object; a missing key or a value of another type gives the fallback.
float Number(const rapidjson::Value& doc, const char* key, float fallback) {
  if (!doc.HasMember(key) || !doc[key].IsNumber()) return fallback;
  return doc[key].GetFloat();
}

}  // namespace

fs::path Resources::Root() {
  return Settings::GetOr("resourcesRoot", VELMORA_DEFAULT_RESOURCES_DIR);
}

bool Resources::IsResourcePath(std::string_view path) {
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return false;
  // The second part may hold no slash, so "Cards/Ace" passes while "Ace", "Cards/" and
  // "Cards/Red/Ace" do not.
  return PlainName(path.substr(0, slash)) && PlainName(path.substr(slash + 1));
}

std::shared_ptr<const gfx::Sprite> Resources::LoadSprite(std::string_view path) {
  if (!IsResourcePath(path)) {
    log::Error("Resource \"{}\" is refused: a resource is named Folder/Name", path);
    return nullptr;
  }
  // The key leaves out the root, so a sprite already loaded is served even after resourcesRoot
  // changes, until ClearCache.
  if (auto it = SpriteCache().find(path); it != SpriteCache().end()) return it->second;
  const fs::path file = Root() / (std::string(path) + ".png");
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    // Missing ones are asked for again: a folder filled later serves them.
    log::Error("Resource \"{}\" is missing ({})", path, file.string());
    return nullptr;
  }
  std::string error;
  auto bitmap = gfx::Bitmap::Load(file, &error);
  if (!bitmap) {
    log::Error("Resource \"{}\": {}", path, error);
    return nullptr;
  }
  auto sprite = gfx::Sprite::FromBitmap(std::string(path), std::move(*bitmap));
  SpriteCache().emplace(std::string(path), sprite);
  return sprite;
}

GameObject* Resources::Instantiate(std::string_view path, Transform* parent) {
  auto sprite = LoadSprite(path);
  if (!sprite) return nullptr;
  const fs::path descriptor = Root() / (std::string(path) + ".json");
  rapidjson::Document doc;
  if (auto text = ReadText(descriptor)) {
    doc.Parse(text->c_str());
    // Failures up to here return before an object exists, so none is left half built. An empty
    // descriptor file ends here too, as empty text does not parse.
    if (doc.HasParseError() || !doc.IsObject()) {
      log::Error("Resource \"{}\": {} is not a JSON object", path, descriptor.string());
      return nullptr;
    }
  } else {
    // A descriptor is optional: with an empty object the lookups below fall back to defaults.
    doc.SetObject();
  }
  // The picture with the descriptor's pivot and scale.
  auto shaped = std::make_shared<gfx::Sprite>(*sprite);
  // The cached sprite is shared, so the changes go into a copy made for this instance.
  shaped->pixelsPerUnit = Number(doc, "pixelsPerUnit", sprite->pixelsPerUnit);
  if (doc.HasMember("pivot") && doc["pivot"].IsArray() && doc["pivot"].Size() == 2 &&
      doc["pivot"][0].IsNumber() && doc["pivot"][1].IsNumber()) {
    shaped->pivotX = doc["pivot"][0].GetFloat();
    shaped->pivotY = doc["pivot"][1].GetFloat();
  }
  // "Cards/Ace" becomes "Ace(Clone)".
  const std::string name(path.substr(path.find('/') + 1));
  GameObject& object = GameObject::Create(name + "(Clone)", parent);
  auto& renderer = object.AddComponent<world::SpriteRenderer>();
  renderer.sprite = shaped;
  if (doc.HasMember("sortingLayer") && doc["sortingLayer"].IsString())
    renderer.sortingLayerName = doc["sortingLayer"].GetString();
  if (doc.HasMember("controller") && doc["controller"].IsString()) {
    const fs::path folder = Root() / std::string(path.substr(0, path.find('/')));
    if (auto controller = LoadController(folder, doc["controller"].GetString())) {
      object.AddComponent<world::Animator>().SetController(controller);
    }
  }
  if (doc.HasMember("components") && doc["components"].IsArray()) {
    for (const auto& type : doc["components"].GetArray()) {
      if (!type.IsString()) continue;
      if (object.AddComponent(type.GetString()) == nullptr) {
        log::Info("Resource \"{}\": component {} is not part of this build; left out", path,
                  type.GetString());
      }
    }
  }
  return &object;
}

void Resources::ClearCache() {
  // Pointers already handed out stay valid; only the next load reads the disk again.
  SpriteCache().clear();
  ControllerCache().clear();
}

}  // namespace engine::assets
