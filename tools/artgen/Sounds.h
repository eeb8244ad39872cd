#pragma once
// Synthesised sounds: 16-bit mono WAV data at 22050 Hz, deterministic per id.
#include <string>

namespace artgen {

enum class SoundKind { Click, Attack, Hurt, Block, Parry, Evasion, Spell, LevelUp, Coins, Chest };

std::string SoundWav(SoundKind kind, int id);
// A looping tune for a screen: a minor chord progression with bass, pad and arpeggio.
std::string MusicWav(int id, float seconds);

}  // namespace artgen
