/*
 * Registers the component types that the client's presentation screens use. One call adds the
 * engine's widget, world and audio components first and then this layer's own, one template call
 * per type. It only registers types and creates no components itself.
 */
#include "client/presentation/PresentationComponents.h"

#include "client/presentation/AnimationUI.h"
#include "client/presentation/BattleResultMusic.h"
#include "client/presentation/ButtonClickSound.h"
#include "client/presentation/ButtonSounds.h"
#include "client/presentation/CloudStorage.h"
#include "client/presentation/FeedbackSounds.h"
#include "client/presentation/GameSettings.h"
#include "client/presentation/MusicController.h"
#include "client/presentation/ScrollButton.h"
#include "client/presentation/ScrollRectScript.h"
#include "client/presentation/Tutorial.h"
#include "client/presentation/TutorialPanel.h"
#include "client/presentation/WindowSound.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiComponents.h"
#include "engine/world/WorldComponents.h"

namespace velmora {

void RegisterPresentationComponents() {
  // The loading screen's file also names widgets and a camera.
  engine::ui::RegisterUiComponents();
  engine::world::RegisterWorldComponents();
  // MusicController and EventSource both work with the engine's AudioSource, so the audio types
  // belong to this set as well.
  engine::audio::RegisterAudioComponents();
  // A new component of this layer needs its own line in this list. SoundPlayer has none because it
  // is a pair of free functions, not a component.
  engine::ComponentRegistry::Register<CloudStorage>();
  engine::ComponentRegistry::Register<Tutorial>();
  engine::ComponentRegistry::Register<TutorialPanel>();
  engine::ComponentRegistry::Register<MusicController>();
  engine::ComponentRegistry::Register<ButtonClickSound>();
  engine::ComponentRegistry::Register<GameSettings>();
  engine::ComponentRegistry::Register<ButtonSounds>();
  engine::ComponentRegistry::Register<FeedbackSounds>();
  engine::ComponentRegistry::Register<WindowSound>();
  engine::ComponentRegistry::Register<BattleResultMusic>();
  engine::ComponentRegistry::Register<ScrollRectScript>();
  engine::ComponentRegistry::Register<ScrollButton>();
  engine::ComponentRegistry::Register<AnimationUI>();
}

}  // namespace velmora
