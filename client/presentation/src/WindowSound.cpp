/*
 * Plays a sound each time its window is enabled. The source sits on a separate object that
 * outlives scene changes, so hiding the window or leaving the scene does not cut the sound off.
 */
#include "client/presentation/WindowSound.h"

#include "client/presentation/ButtonClickSound.h"
#include "client/presentation/SoundPlayer.h"
#include "engine/core/GameObject.h"

namespace velmora {

void WindowSound::OnEnable() {
  engine::GameObject& holder = engine::GameObject::Create("WindowSound");
  engine::Object::DontDestroyOnLoad(holder);
  engine::Ref<engine::audio::AudioSource> held;
  // The reference starts empty, so EventSource adds a new source to the new holder each time.
  engine::audio::AudioSource& source = EventSource(holder, held);
  if (PlayEventSound(source, SoundId)) ++timesPlayed;
  ButtonClickSound::WaitForSound(source, holder);
}

void WindowSound::Reflect(engine::TypeBuilder& t) {
  t.Field("SoundId", &WindowSound::SoundId).Field("timesPlayed", &WindowSound::timesPlayed);
}

}  // namespace velmora
