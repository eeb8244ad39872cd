/*
 * Turns ids into sprites, clips and new objects along two routes. Clip and Picture read the shared
 * bundle handles, which must be filled before a lookup can succeed; the other lookups go to the
 * built-in resources by path. Text ids pass Checked before they become part of a name, while
 * GetSkin and GetEffect take whole numbers, whose digits cannot leave the folder. Failures come
 * back as null, so callers have to test each result.
 */
#include "client/presentation/AssetsStorage.h"

#include <exception>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"

namespace velmora {

using engine::assets::Resources;
using engine::audio::AudioClipRef;

namespace {

constexpr float kEffectLifetime = 2.f;

// Refuses ids that could name something outside their folder.
bool Checked(std::string_view id, std::string_view lookup) {
  if (AssetsStorage::IsPlainId(id)) return true;
  engine::log::Error("{}: the id \"{}\" is refused; ids are plain names", lookup, id);
  return false;
}

AudioClipRef Clip(const AssetsStorage::Bundle& bundle, std::string_view folder, std::string_view id,
                  std::string_view extension, std::string_view lookup) {
  // The bundle is tested first, so a sound asked for too early returns null without a log line,
  // even when its id is bad.
  if (!bundle || !Checked(id, lookup)) return nullptr;
  std::string name = "assets/resources/sound/";
  // GetMusic(7) asks for "assets/resources/sound/music/7.mp3".
  name.append(folder).append("/").append(id).append(extension);
  return bundle->LoadClip(name);
}

engine::SpriteRef Picture(const AssetsStorage::Bundle& bundle, std::string_view id,
                          std::string_view lookup) {
  // Unlike in Clip, the id is judged first and an absent bundle is logged, so each of the two
  // failures leaves its own message.
  if (!Checked(id, lookup)) return nullptr;
  if (!bundle) {
    engine::log::Error("{}({}): the bundle is not loaded yet", lookup, id);
    return nullptr;
  }
  return bundle->LoadSprite(id);
}

// Hands the figure named `figure` (null when there is none) to a handler of an effect component:
// EffectPosition.SetPosition(figure) places the effect against it and reports a missing figure;
// MagicBall.SetTarget(figure) sets the figure it flies at.
void Call(engine::Component* component, const char* handler, const char* figure) {
  if (component == nullptr) return;
  // The figure is looked up by name at the moment of the call, and a null result is still passed
  // on, leaving the handler to deal with it.
  engine::InvokeMethod(*component, handler, engine::Arg(engine::GameObject::Find(figure)));
}

}  // namespace

bool AssetsStorage::IsPlainId(std::string_view id) {
  // A single dot is allowed: "a.b" passes, "a..b" does not. An embedded zero character is refused
  // too, since it could cut a path short where it is read as a C string.
  return !id.empty() && id.find('/') == std::string_view::npos &&
         id.find('\\') == std::string_view::npos && id.find("..") == std::string_view::npos &&
         id.find('\0') == std::string_view::npos;
}

engine::SpriteRef AssetsStorage::GetItemSprite(std::string_view id) {
  return Picture(items, id, "GetItemSprite");
}

engine::SpriteRef AssetsStorage::GetSkillImg(std::string_view id) {
  return Picture(skills, id, "GetSkillImg");
}

AudioClipRef AssetsStorage::GetSound(std::string_view id) {
  return Clip(sound, "sound", id, ".wav", "GetSound");
}

AudioClipRef AssetsStorage::GetBattleSound(std::string_view id) {
  return Clip(sound, "battle", id, ".wav", "GetBattleSound");
}

AudioClipRef AssetsStorage::GetSpellSound(std::string_view id) {
  return Clip(sound, "spell", id, ".wav", "GetSpellSound");
}

AudioClipRef AssetsStorage::GetMusic(int id) {
  return Clip(sound, "music", std::to_string(id), ".mp3", "GetMusic");
}

engine::GameObject* AssetsStorage::GetAvatar(std::string_view id, engine::Transform* parent) {
  if (!Checked(id, "GetAvatar")) return nullptr;
  // Loaded before the object is created, so a missing picture leaves no empty portrait under the
  // parent.
  auto sprite = Resources::LoadSprite("Avatars/" + std::string(id));
  if (!sprite) return nullptr;
  engine::GameObject& avatar = engine::GameObject::Create(std::string(id) + "(Clone)", parent);
  auto& rect = avatar.AddComponent<engine::RectTransform>();
  // Anchors at opposite corners with a zero size delta make the rectangle exactly as large as its
  // parent, and it follows when the parent is resized.
  rect.SetAnchorMin({0, 0});
  rect.SetAnchorMax({1, 1});
  rect.SetSizeDelta({0, 0});
  avatar.AddComponent<engine::ui::Image>().sprite = sprite;
  return &avatar;
}

engine::GameObject* AssetsStorage::GetSkin(int id, engine::Transform* anchor) {
  if (anchor == nullptr) {
    engine::log::Error("GetSkin({}): there is no anchor to place the figure at", id);
    return nullptr;
  }
  engine::GameObject* skin =
      Resources::Instantiate("Skins/" + std::to_string(id), anchor->parent());
  if (skin == nullptr) return nullptr;
  skin->transform().SetPosition(anchor->position());
  // The figure and the anchor share a parent, so the anchor's local position means the same place
  // for both.
  skin->transform().SetLocalPosition(anchor->localPosition());
  // Looked up by name, so a figure without this component is still returned, just not refreshed.
  if (engine::Component* sprite = skin->GetComponent("CharacterSprite")) {
    engine::InvokeMethod(*sprite, "RefreshAnimation");
  }
  return skin;
}

engine::SpriteRef AssetsStorage::GetBackground(std::string_view id) {
  engine::SpriteRef picture;
  if (Checked(id, "GetBackground"))
    picture = Resources::LoadSprite("Background/" + std::string(id));
  // Runs for refused ids and missing pictures as well, which are logged as "null".
  engine::log::Info("Background: {}", picture ? picture->id : std::string("null"));
  return picture;
}

engine::GameObject* AssetsStorage::GetEffect(int id, bool isPlayer, engine::Transform*) {
  if (id == 0) {
    engine::CrashLog::SetCustomKey("GetEffect", "0");
    return nullptr;
  }
  try {
    engine::log::Info("Effect: {}", id);
    engine::GameObject* effect = Resources::Instantiate("Effects/" + std::to_string(id));
    // Thrown so that a missing resource takes the same path as any other failure below: one log
    // line, one crash record and a null result.
    if (effect == nullptr) throw std::runtime_error("the effect resource is missing");
    // The player's effects start at x = -2, the enemy's at x = 2.
    effect->transform().SetPosition({isPlayer ? -2.f : 2.f, 0, 0});
    Call(effect->GetComponent("EffectPosition"), "SetPosition",
         isPlayer ? "PlayerSkin" : "EnemySkin");
    // Removal is scheduled before the ball gets its target, so an effect whose SetTarget throws
    // still disappears. The delay keeps the object usable for the lines below.
    engine::Object::Destroy(effect, kEffectLifetime);
    engine::Component* ball = effect->GetComponent("MagicBall");
    if (ball != nullptr && ball->enabled())
      Call(ball, "SetTarget", isPlayer ? "EnemySkin" : "PlayerSkin");
    return effect;
  } catch (const std::exception& e) {
    engine::log::Error("Effect {} could not be shown: {}", id, e.what());
    engine::CrashLog::RecordException("Error on initiate effect: " + std::to_string(id));
    return nullptr;
  }
}

void AssetsStorage::UnloadAll() {
  // Empties all six shared handles; afterwards sound lookups return null silently, and item and
  // skill lookups log that the bundle is not loaded.
  for (Bundle* b : {&items, &sound, &skills, &skins, &avatars, &skillsEffects}) b->reset();
}

}  // namespace velmora
