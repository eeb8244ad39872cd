#pragma once
// FeedbackSounds: on the long-lived holder beside the real-time socket. After every message the
// socket applied it compares the hero the realm pushed with the one it saw before: a higher
// level plays the level-up sound, more gold (a sale, a reward, a battle's drop) the coins. The
// first hero seen, or a different hero after a new sign-in, only sets the mark. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace velmora {

class FeedbackSounds : public engine::Component {
 public:
  int LevelUpSound = 5;
  int CoinsSound = 6;
  // What played last ("levelUp", "coins"), for the automation driver and the tests.
  std::string lastSound;

  // Compares the held hero with the last one seen.
  void HeroChanged();

  void Start() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  bool Listen();
  void Play(int soundId, const char* what);

  std::optional<std::string> heroOf_;  // the account of the hero seen last
  std::int32_t level_ = 0;
  std::int32_t gold_ = 0;
  engine::Ref<engine::audio::AudioSource> source_;
  int pump_ = 0;
};

}  // namespace velmora
