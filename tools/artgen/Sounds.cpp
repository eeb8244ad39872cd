/*
 * Computes sound effects and looping tunes sample by sample and returns them as complete WAV files
 * held in strings. SoundWav picks a length and a formula by kind, while MusicWav layers pad, bass
 * and arpeggio over a four-bar chord progression and then has its end blended into its start. Both
 * finish in Wav, which evens out the loudness and adds the header. All randomness comes from a
 * generator seeded by the arguments, so the order of the draws is part of the result.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "Canvas.h"

namespace artgen {

namespace {

constexpr int kRate = 22050;
constexpr float kTau = 6.2831853f;
// MusicWav treats these two ids specially: 6 gets the faster tempo and a major third, 15 a fixed
// slow tempo and its own progression.
constexpr int kVictoryTune = 6;
constexpr int kDefeatTune = 15;

// WAV numbers are little-endian, so the low byte goes first; Put32 likewise writes its low half
// first.
void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 255));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::string Wav(const std::vector<float>& samples) {
  std::string out;
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36. One second of
  // sound has 44100 data bytes and stores 44136.
  Put32(out, 36 + bytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out += "data";
  Put32(out, bytes);
  // Starting above zero keeps the division finite for silent or empty input. The loudest sample
  // ends at 0.8 of full scale, so amplitudes in the formulas only set the balance within one
  // sound.
  float peak = 1e-6f;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  const float gain = 0.8f / peak;
  for (float s : samples) {
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s * gain, -1.f, 1.f) * 32767));
    Put16(out, static_cast<std::uint16_t>(v));
  }
  return out;
}

// A loop whose end runs into its start without a jump: the last `overlap` samples (rendered past
// the loop's length) are crossfaded into the first ones, so the sample after the last is the one
// the music would have played next.
std::vector<float> LoopJoined(std::vector<float> s, std::size_t overlap) {
  // Input this short comes back unchanged, overhang included. Past this check length exceeds
  // overlap, so the blended head never runs into the tail being read.
  if (s.size() <= 2 * overlap) return s;
  const std::size_t length = s.size() - overlap;
  for (std::size_t i = 0; i < overlap; ++i) {
    // The squares of the two weights add up to 1, which keeps the loudness steady through the
    // blend. At i = 0 only the overhang is heard.
    const float w = static_cast<float>(i) / static_cast<float>(overlap);
    s[i] = s[i] * std::sqrt(w) + s[length + i] * std::sqrt(1 - w);
  }
  s.resize(length);
  return s;
}

// Rises linearly to 1 at the end of the attack, then falls to about 0.37 after each further decay
// time. Callers with a delayed start must wait until t is not negative.
float Envelope(float t, float attack, float decay) {
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

}  // namespace

std::string SoundWav(SoundKind kind, int id) {
  // The kind's number is part of the seed, so reordering SoundKind changes the sounds. LevelUp,
  // Coins and Chest use neither pitch nor noise and therefore sound the same for every id.
  Rng rng(static_cast<std::uint32_t>(id * 7919 + static_cast<int>(kind)));
  const float pitch = rng.Range(0.85f, 1.2f);
  float seconds = 0.35f;
  switch (kind) {
    case SoundKind::Click:
      seconds = 0.08f;
      break;
    case SoundKind::Spell:
      seconds = 0.9f;
      break;
    case SoundKind::Evasion:
      seconds = 0.3f;
      break;
    case SoundKind::LevelUp:
      seconds = 1.2f;
      break;
    case SoundKind::Coins:
      seconds = 0.5f;
      break;
    case SoundKind::Chest:
      seconds = 1.1f;
      break;
    default:
      break;
  }
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
  // The filter and oscillator state has to survive from one sample to the next, so it lives
  // outside the loop.
  float lowpass = 0, phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float noise = rng.Range(-1, 1);
    float v = 0;
    switch (kind) {
      case SoundKind::Click:
        v = std::sin(kTau * 1800 * pitch * t) * Envelope(t, 0.002f, 0.015f);
        break;
      case SoundKind::Attack:  // a swish and a thump
        lowpass += (noise - lowpass) * 0.25f;
        v = lowpass * Envelope(t, 0.01f, 0.06f) +
            std::sin(kTau * 90 * pitch * t) * Envelope(t, 0.005f, 0.08f);
        break;
      case SoundKind::Hurt:  // a falling grunt
        // Adding up small phase steps lets the frequency glide smoothly, here from 220 to 80 Hz at
        // pitch 1. The next line turns the phase into a sawtooth between -1 and 1.
        phase += kTau * (220 * pitch - 140 * t / seconds) / kRate;
        v = (std::fmod(phase, kTau) / kTau * 2 - 1) * Envelope(t, 0.01f, 0.12f) * 0.7f;
        break;
      case SoundKind::Block:  // metal on metal: inharmonic partials
        for (float f : {523.f, 1187.f, 1971.f, 2733.f})
          v += std::sin(kTau * f * pitch * t) * Envelope(t, 0.001f, 0.09f + 60 / f);
        v += noise * Envelope(t, 0.001f, 0.01f);
        break;
      case SoundKind::Parry:
        for (float f : {880.f, 1420.f, 2390.f})
          v += std::sin(kTau * f * pitch * t) * Envelope(t, 0.001f, 0.05f);
        break;
      case SoundKind::Evasion:  // a rising whoosh
        // The filter follows the noise more closely as time passes, from 0.05 to 0.45 per sample,
        // which brightens the sound. The half sine starts and ends it at silence.
        lowpass += (noise - lowpass) * (0.05f + 0.4f * t / seconds);
        v = lowpass * std::sin(3.14159f * t / seconds);
        break;
      case SoundKind::LevelUp: {  // a rising major arpeggio that rings out
        const float notes[4] = {1.f, 1.25f, 1.5f, 2.f};
        for (int n = 0; n < 4; ++n) {
          const float start = n * 0.12f;
          // Skipping notes that have not begun keeps their envelope time from going negative.
          // Notes enter 0.12 s apart and ring on over each other.
          if (t < start) continue;
          const float f = 523.f * notes[n];
          v += (std::sin(kTau * f * (t - start)) + 0.3f * std::sin(kTau * 2 * f * (t - start))) *
               Envelope(t - start, 0.01f, 0.45f);
        }
        break;
      }
      case SoundKind::Coins:  // two bright pings, the second a little higher
        for (const auto& [start, f] : {std::pair{0.f, 2637.f}, std::pair{0.09f, 3136.f}})
          if (t >= start)
            v += (std::sin(kTau * f * (t - start)) +
                  0.5f * std::sin(kTau * 1.5f * f * (t - start))) *
                 Envelope(t - start, 0.002f, 0.12f);
        break;
      case SoundKind::Chest: {  // a creaking lid, a thump, then a shimmer
        // The creak's frequency wobbles between 50 and 130 Hz, 11 times a second.
        phase += kTau * (90 + 40 * std::sin(kTau * 11 * t)) / kRate;
        if (t < 0.45f)
          v += (std::fmod(phase, kTau) / kTau * 2 - 1) * 0.35f * std::sin(3.14159f * t / 0.45f);
        if (t >= 0.45f) v += std::sin(kTau * 70 * (t - 0.45f)) * Envelope(t - 0.45f, 0.004f, 0.09f);
        if (t >= 0.55f)
          for (float f : {1568.f, 1976.f, 2349.f, 3136.f})
            v += 0.2f * std::sin(kTau * f * (t - 0.55f)) * Envelope(t - 0.55f, 0.02f, 0.25f) *
                 (0.6f + 0.4f * std::sin(kTau * 9 * t));
        break;
      }
      case SoundKind::Spell: {
        phase += kTau * (300 * pitch + 500 * t) / kRate;
        const float shimmer = std::sin(kTau * 7 * t) * 0.5f + 0.5f;
        v = (std::sin(phase) + 0.4f * std::sin(phase * 2.01f) * shimmer) *
                Envelope(t, 0.05f, 0.35f) +
            noise * 0.08f * Envelope(t, 0.02f, 0.2f);
        break;
      }
    }
    s[i] = v;
  }
  return Wav(s);
}

std::string MusicWav(int id, float seconds) {
  Rng rng(static_cast<std::uint32_t>(id * 104729 + 17));
  const float root = 110.f * std::pow(2.f, rng.Int(0, 7) / 12.f);
  // Battles and the victory run faster.
  float bpm = 72 + rng.Int(0, 5) * 12 + ((id >= 2 && id <= 5) || id == kVictoryTune ? 30 : 0);
  static const int progressions[5][4] = {
      {0, 8, 3, 10}, {0, 5, 8, 7}, {0, 10, 8, 7}, {0, 3, 5, 7}, {0, -2, -4, -5}};
  // The defeat walks slowly down from its minor chord.
  if (id == kDefeatTune) bpm = 56;
  // The fifth row is reached only by the defeat tune; the others cycle through the first four, so
  // id 6 takes row 2. The id must not be negative, or it would index before the table.
  const auto& prog = progressions[id == kDefeatTune ? 4 : id % 4];
  const float beat = 60.f / bpm;
  // A quarter second more than the loop: the overhang is blended into the start.
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate) + kRate / 4);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // A chord lasts four beats: at 120 bpm that is 2 s, and the progression repeats after 8 s.
    const int bar = static_cast<int>(t / (beat * 4)) % 4;
    const float chordRoot = root * std::pow(2.f, prog[bar] / 12.f);
    // Tune 6 is the victory: a major chord where the others are minor.
    const float third = id == kVictoryTune ? 4.f : 3.f;
    const float minor[3] = {1.f, std::pow(2.f, third / 12.f), std::pow(2.f, 7 / 12.f)};
    float pad = 0;
    for (float m : minor) pad += std::sin(kTau * chordRoot * 2 * m * t) * 0.18f;
    const float beatPos = std::fmod(t, beat) / beat;
    const float bass = std::sin(kTau * chordRoot * 0.5f * t) * std::exp(-beatPos * 3) * 0.5f;
    // Steps are half beats and keep counting across bars. Eight steps per bar do not divide by
    // three, so the second chord opens on its fifth (8 % 3 = 2).
    const int step = static_cast<int>(t / (beat / 2));
    const float note = chordRoot * 4 * minor[step % 3];
    const float stepPos = std::fmod(t, beat / 2) / (beat / 2);
    const float arp = std::sin(kTau * note * t) * std::exp(-stepPos * 5) * 0.25f;
    s[i] = pad + bass + arp;
  }
  // The overlap must equal the extra samples allocated above, so that the loop comes out at the
  // requested length.
  return Wav(LoopJoined(std::move(s), kRate / 4));
}

}  // namespace artgen
