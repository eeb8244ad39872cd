#pragma once
// Registers the audio component types (before scenes load).
namespace engine::audio {
void RegisterAudioComponents();
}
