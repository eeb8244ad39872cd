#pragma once
// The short sounds of the game's events (level-up, coins, a chest, a window), played on a source
// of the caller's with the stored "SoundVolume" and "SoundMute" as they are at that moment, so a
// changed setting is heard on the next sound. A missing sound bundle plays nothing. Main thread
// only.
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace velmora {

// The object's event source (made on first use, not playing on its own).
engine::audio::AudioSource& EventSource(engine::GameObject& owner,
                                        engine::Ref<engine::audio::AudioSource>& held);
// Plays GetSound(id) on the source at the stored volume and mute; false without a clip.
bool PlayEventSound(engine::audio::AudioSource& source, int soundId);

}  // namespace velmora
