#pragma once
// Registers the presentation components that scene files name (CloudStorage, Tutorial,
// TutorialPanel, MusicController, ButtonClickSound, GameSettings), with the engine's
// widget, world and audio components their screens use.
namespace velmora {

void RegisterPresentationComponents();

}  // namespace velmora
