#pragma once
// AssetsStorage: the one lookup every screen uses for pictures, sounds and figures by number.
// Item, skill and sound assets come from the downloaded bundles (filled by the loading screen,
// CloudStorage); avatars, skins, backgrounds and effects are built-in resources. An id that is
// not a plain name (empty, or containing "/", "\\" or "..") finds nothing and is logged.
// All lookups are static and synchronous. Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "client/state/GameState.h"
#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/SpriteField.h"

namespace velmora {

// The bundles (items, sound, skills, skins, avatars, skillsEffects) are those of
// state::AssetsStorage.
class AssetsStorage : public state::AssetsStorage {
 public:
  static engine::SpriteRef GetItemSprite(std::string_view id);
  static engine::SpriteRef GetSkillImg(std::string_view id);
  // Null while `sound` is not open (callers stay silent).
  static engine::audio::AudioClipRef GetSound(std::string_view id);
  static engine::audio::AudioClipRef GetBattleSound(std::string_view id);
  static engine::audio::AudioClipRef GetSpellSound(std::string_view id);
  static engine::audio::AudioClipRef GetMusic(int id);
  // A new portrait object ("Avatars/" + id) filling the parent, at its origin.
  static engine::GameObject* GetAvatar(std::string_view id, engine::Transform* parent);
  // A new figure ("Skins/" + id) under the anchor's parent at the anchor's place.
  static engine::GameObject* GetSkin(int id, engine::Transform* anchor);
  // The picture "Background/" + id; logs "Background: " + the result.
  static engine::SpriteRef GetBackground(std::string_view id);
  // A new battle effect ("Effects/" + id) on the player's side or the enemy's; it removes itself
  // after 2 s. Its EffectPosition is handed the side's figure ("PlayerSkin" or "EnemySkin", null
  // when missing) through the handler SetPosition, an enabled MagicBall the other figure through
  // SetTarget. Id 0 shows nothing and records the crash-log key "GetEffect". `parent` is unused:
  // effects are placed by their side.
  static engine::GameObject* GetEffect(int id, bool isPlayer, engine::Transform* parent);

  static bool IsPlainId(std::string_view id);
  // Closes the bundles (tests; the game keeps them for the whole run).
  static void UnloadAll();
};

}  // namespace velmora
