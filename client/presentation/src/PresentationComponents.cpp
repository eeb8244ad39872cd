#include "client/presentation/PresentationComponents.h"

#include "client/presentation/CloudStorage.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiComponents.h"
#include "engine/world/WorldComponents.h"

namespace velmora {

void RegisterPresentationComponents() {
  // The loading screen's file also names widgets and a camera.
  engine::ui::RegisterUiComponents();
  engine::world::RegisterWorldComponents();
  engine::audio::RegisterAudioComponents();
  engine::ComponentRegistry::Register<CloudStorage>();
}

}  // namespace velmora
