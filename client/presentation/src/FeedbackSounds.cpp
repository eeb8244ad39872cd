/*
 * Plays a sound when the current hero gains a level or gold. Start records the hero as it stands,
 * then Listen connects HeroChanged to the socket's applied event, so the hero is compared with the
 * marks kept from the previous call.
 */
#include "client/presentation/FeedbackSounds.h"

#include "client/net/WebsoketManager.h"
#include "client/presentation/SoundPlayer.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"

namespace velmora {

void FeedbackSounds::Start() {
  HeroChanged();  // the hero held now is the mark, not a change
  // The socket may be made after this holder; wait for it.
  if (Listen()) return;
  pump_ = AddPump([this] {
    if (Listen()) RemovePump(pump_);
  });
}

bool FeedbackSounds::Listen() {
  WebsoketManager* ws = WebsoketManager::Find();
  if (ws == nullptr) return false;
  ws->events.applied.Connect(*this, [this](const VelmoraMessage&) { HeroChanged(); });
  return true;
}

void FeedbackSounds::HeroChanged() {
  const auto& hero = state::MainController::character;
  if (!hero) return;
  const std::string account = hero->accountId.value_or("");
  const bool same = heroOf_ && *heroOf_ == account;
  // One sound per change: level 4 to 5 together with gold 100 to 150 plays only the level sound.
  // The marks follow falls too, so 150 to 100 is silent and a later 120 plays coins.
  if (same && hero->lvl > level_) {
    Play(LevelUpSound, "levelUp");
  } else if (same && hero->goldCount > gold_) {
    Play(CoinsSound, "coins");
  }
  heroOf_ = account;
  level_ = hero->lvl;
  gold_ = hero->goldCount;
}

void FeedbackSounds::Play(int soundId, const char* what) {
  lastSound = what;
  PlayEventSound(EventSource(gameObject(), source_), soundId);
}

void FeedbackSounds::Reflect(engine::TypeBuilder& t) {
  t.Field("LevelUpSound", &FeedbackSounds::LevelUpSound)
      .Field("CoinsSound", &FeedbackSounds::CoinsSound)
      .Field("lastSound", &FeedbackSounds::lastSound);
  t.Method("HeroChanged", &FeedbackSounds::HeroChanged);
}

}  // namespace velmora
