// Audio sources without an audio device (as headless): silent, but keeping the time of clips.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "TempFolder.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine::audio {
namespace {

// A mono 16-bit PCM WAV file of silence.
void WriteWav(const std::filesystem::path& file, double seconds) {
  constexpr std::uint32_t kRate = 8000;
  // Half a second gives 4000 samples, thus 8000 bytes of data and a RIFF size of 8036.
  const auto samples = static_cast<std::uint32_t>(seconds * kRate);
  const std::uint32_t data = samples * 2;
  std::ofstream out(file, std::ios::binary);
  // Writes the bytes as they lie in memory, which matches the little-endian fields of a WAV file
  // on a little-endian machine.
  auto u32 = [&](std::uint32_t v) {
    out.write(reinterpret_cast<const char*>(&v), 4);
  };
  auto u16 = [&](std::uint16_t v) {
    out.write(reinterpret_cast<const char*>(&v), 2);
  };
  out.write("RIFF", 4);
  // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the
  // data chunk's header, then the samples.
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  // Bytes per second: one channel of two bytes per sample. The next two fields are the bytes per
  // frame and the bits per sample.
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(data);
  out << std::string(data, '\0');
}

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() {
    RegisterAudioComponents();
    // Held by pointer because a plain member would be built before the constructor's body, and so
    // before the audio components are registered.
    engine_ = std::make_unique<Engine>();
    // False keeps the device closed, so the clips' time has to come from the engine's clock.
    AudioDevice::Open(false);
    WriteWav(tmp_.path() / "long.wav", 0.5);
    WriteWav(tmp_.path() / "short.wav", 0.1);
    source_ = &GameObject::Create("Speaker").AddComponent<AudioSource>();
    engine_->RunFrame();
  }
  AudioClipRef Clip(const std::string& name) {
    return AudioClip::FromFile(tmp_.path() / (name + ".wav"), name);
  }

  velmora_test::TempFolder tmp_;
  std::unique_ptr<Engine> engine_;
  // Not owned: it points at the component made in the constructor.
  AudioSource* source_ = nullptr;
};

TEST_F(AudioSourceTest, APlayedClipEndsWhenItsLengthHasPassed) {
  source_->clip = Clip("long");
  ASSERT_NE(source_->clip, nullptr);
  EXPECT_NEAR(source_->clip->length(), 0.5f, 1e-3f);
  EXPECT_FALSE(AudioDevice::isOpen());
  source_->Play();
  EXPECT_TRUE(source_->isPlaying());
  // 0.3 of 0.5 seconds have passed, so the clip still runs; the next step makes it 0.6, past the
  // end.
  engine_->Advance(0.3);
  EXPECT_TRUE(source_->isPlaying());
  engine_->Advance(0.3);
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_EQ(source_->playing(), nullptr);
}

TEST_F(AudioSourceTest, OneClipAtATimeAndStopEndsIt) {
  source_->clip = Clip("long");
  source_->Play();
  source_->PlayOneShot(Clip("short"));
  ASSERT_NE(source_->playing(), nullptr);
  EXPECT_EQ(source_->playing()->name(), "short");
  // 0.2 seconds outlast the short clip of 0.1 but not the long one of 0.5, so silence now proves
  // that the long clip did not carry on underneath.
  engine_->Advance(0.2);
  EXPECT_FALSE(source_->isPlaying());  // the one-shot replaced the long clip

  source_->loop = true;
  source_->Play();
  // One second is longer than either clip, so a source still playing has gone round.
  engine_->Advance(1.0);
  EXPECT_TRUE(source_->isPlaying());
  source_->Stop();
  EXPECT_FALSE(source_->isPlaying());

  source_->clip = nullptr;
  // Playing without a clip is allowed and starts nothing.
  source_->Play();
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, MissingOrEscapingClipsAreRefused) {
  EXPECT_EQ(AudioClip::FromFile(tmp_.path() / "none.wav", "none"), nullptr);
  // A path that climbs out of the resources gives null, just as a missing clip does.
  EXPECT_EQ(AudioClip::Load("../../etc/passwd"), nullptr);
  EXPECT_EQ(AudioClip::Load("sound/not-there"), nullptr);
}

}  // namespace
}  // namespace engine::audio
