// The software mix: groups with their own volume, click-free starts, stops and loop points,
// crossfades between tracks, and the device path through SDL's dummy driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine::audio {
namespace {

constexpr float kTau = 6.2831853f;

// A stereo tone of whole periods, so that its end joins its start like a made loop.
AudioClipRef Tone(float hz, float seconds, const char* name, float level = 0.5f) {
  // At least one period, and otherwise whole ones: 441 Hz for 0.1 seconds gives 44 periods, which
  // is 4400 frames at 44100 a second, slightly less than was asked for.
  const int periods = std::max(1, static_cast<int>(hz * seconds));
  const int frames = static_cast<int>(std::lround(periods * Mixer::kRate / hz));
  std::vector<float> s(static_cast<std::size_t>(frames) * 2);
  // The phase comes from the position within the clip, not from the pitch, so the periods still
  // close exactly when the frame count was rounded.
  for (int i = 0; i < frames; ++i)
    s[2 * i] = s[2 * i + 1] = level * std::sin(kTau * periods * i / static_cast<float>(frames));
  return AudioClip::FromSamples(std::move(s), name);
}

// Each call moves the mix on by that many frames, so tests also call it and drop the result to let
// time pass. The buffer holds two floats per frame, left and right in turn.
std::vector<float> Render(int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.f);
  Mixer::Render(out.data(), frames);
  return out;
}

// The bounds count floats, not frames, so skipping 441 stereo frames takes 2 * 441. An empty range
// gives 0 instead of dividing by zero. A sine of level 0.5 measures about 0.354, which is why
// tests expect more than 0.3 from a single tone.
float Rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += s[i] * s[i];
  return to > from ? static_cast<float>(std::sqrt(sum / static_cast<double>(to - from))) : 0.f;
}

// The largest change from one left-channel sample to the next.
float LargestStep(const std::vector<float>& s) {
  float step = 0;
  // Steps by two to stay on the left channel; comparing neighbours would mix left with right.
  for (std::size_t i = 2; i < s.size(); i += 2) step = std::max(step, std::abs(s[i] - s[i - 2]));
  return step;
}

class MixerTest : public ::testing::Test {
 protected:
  // The mixer is static, so voices and group volumes left by an earlier test would be heard in
  // this one.
  MixerTest() {
    Mixer::StopAll();
    Mixer::SetGroupVolume(AudioGroup::Music, 1);
    Mixer::SetGroupVolume(AudioGroup::Sounds, 1);
  }
  ~MixerTest() override { Mixer::StopAll(); }
};

TEST_F(MixerTest, EachGroupHasItsOwnVolume) {
  const int music = Mixer::Play(Tone(220, 1, "music"), AudioGroup::Music, 1, true, 0);
  Render(2000);  // past the start's ramp
  // 4410 frames hold 22 whole periods of 220 Hz and 88 of 880 Hz, so the level does not depend on
  // where the window starts.
  const float alone = Rms(Render(4410));
  EXPECT_GT(alone, 0.3f);
  const int sound = Mixer::Play(Tone(880, 1, "click"), AudioGroup::Sounds, 1, true, 0);
  Render(2000);
  // Two equal tones of different pitch add by power, to about 1.41 times the level of one, so 1.3
  // leaves some room.
  EXPECT_GT(Rms(Render(4410)), alone * 1.3f) << "two sources are heard together";
  Mixer::SetGroupVolume(AudioGroup::Sounds, 0);
  Render(10);
  EXPECT_NEAR(Rms(Render(4410)), alone, 0.02f) << "a silent sound bus leaves the music";
  Mixer::SetGroupVolume(AudioGroup::Music, 0.5f);
  EXPECT_NEAR(Rms(Render(4410)), alone * 0.5f, 0.02f);
  // A volume of zero or a half does not end a voice; both keep their place in the mix.
  EXPECT_TRUE(Mixer::IsPlaying(music));
  EXPECT_TRUE(Mixer::IsPlaying(sound));
}

TEST_F(MixerTest, StartsStopsAndLoopPointsDoNotClick) {
  const auto clip = Tone(441, 0.1f, "loop");
  // The steepest step of the tone itself, about 0.031 here, is the measure for the rest of the
  // test: a click would show as a larger one.
  const float inside = LargestStep(std::vector<float>(clip->pcm()));
  const int voice = Mixer::Play(clip, AudioGroup::Music, 1, true, 0);
  // Ten loop points; the steps across them are those of the tone itself.
  const auto looped = Render(44100);
  EXPECT_LE(LargestStep(looped), inside * 1.01f);
  EXPECT_LT(std::abs(looped[0]), inside) << "the start ramps in";
  // The volume drops right before the stop with no frame rendered between, so the ramp has to
  // start from the level last heard.
  Mixer::SetVolume(voice, 0.1f);
  Mixer::Stop(voice, 0);
  const auto stopping = Render(4410);
  EXPECT_LE(LargestStep(stopping), inside * 1.01f) << "the stop ramps out";
  // From frame 441 on, 10 ms at 44100 a second, the output must be exactly zero, not merely quiet.
  EXPECT_EQ(Rms(stopping, 2 * 441), 0.f) << "and is silent after its ramp";
  EXPECT_FALSE(Mixer::IsPlaying(voice));
}

TEST_F(MixerTest, AClipThatEndsLeavesTheMix) {
  const int voice = Mixer::Play(Tone(441, 0.05f, "blip"), AudioGroup::Sounds, 1, false, 0);
  // The tone is 22 periods, 2200 frames. After 2105 it still has a little to play, and the next
  // 200 take it past its end.
  Render(2205 - 100);
  EXPECT_TRUE(Mixer::IsPlaying(voice));
  Render(200);
  EXPECT_FALSE(Mixer::IsPlaying(voice));
  EXPECT_EQ(Rms(Render(100)), 0.f);
}

// Sources on the clock: without a device the frames pull the mix, and a capture keeps it.
class SourceMixTest : public MixerTest {
 protected:
  SourceMixTest() {
    RegisterAudioComponents();
    // The base constructor has already reset the mixer, and the component types are registered
    // before the engine is built.
    engine_ = std::make_unique<Engine>();
    source_ = &GameObject::Create("Music").AddComponent<AudioSource>();
    source_->group = AudioGroup::Music;
    source_->loop = true;
    engine_->RunFrame();
  }
  // Returns what was mixed while the engine ran for this long. Where a test ignores the result,
  // the call just moves the clock past a ramp or a fade.
  std::vector<float> Heard(double seconds) {
    Mixer::StartCapture();
    engine_->Advance(seconds);
    return Mixer::TakeCapture();
  }
  std::unique_ptr<Engine> engine_;
  AudioSource* source_ = nullptr;
};

TEST_F(SourceMixTest, ANewTrackCrossfadesWithTheOneItReplaces) {
  source_->fade = 1;
  source_->clip = Tone(220, 1, "7");
  source_->Play();
  const float one = Rms(Heard(0.5));
  // The fade is a second long, yet the first half second is already at full level: with nothing to
  // replace, the track does not creep in.
  EXPECT_GT(one, 0.3f);
  source_->clip = Tone(330, 1, "8");
  source_->Play();
  // Covers the first half of the one-second fade, when both tracks sound.
  const auto both = Heard(0.5);
  EXPECT_GT(Rms(both), one * 0.6f) << "no gap while the tracks cross";
  // The steepest steps of the two tones, about 0.016 and 0.024, add up to less than 0.05 even at
  // full level, so a larger step would be a break in the sound.
  EXPECT_LE(LargestStep(both), 0.05f) << "and no jump";
  // Brings the time since the change to 1.1 seconds, just past the fade.
  Heard(0.6);
  EXPECT_NEAR(Rms(Heard(0.5)), one, 0.03f) << "after the fade one track plays";
  EXPECT_EQ(source_->playing()->name(), "8");
}

TEST_F(SourceMixTest, MuteDuringACrossfadeSilencesBothTracks) {
  source_->fade = 1;
  source_->clip = Tone(220, 1, "7");
  source_->Play();
  Heard(0.3);
  source_->clip = Tone(330, 1, "8");
  source_->Play();
  Heard(0.2);
  // The fade is 0.2 seconds in, so the old track would still be loud for most of the next stretch
  // if mute reached the new one alone.
  source_->mute = true;
  Heard(0.05);
  EXPECT_EQ(Rms(Heard(0.3)), 0.f) << "the track on its way out is muted too";
}

TEST_F(SourceMixTest, MuteSilencesTheSourceWithinARamp) {
  source_->clip = Tone(220, 1, "0");
  source_->Play();
  EXPECT_GT(Rms(Heard(0.3)), 0.3f);
  source_->mute = true;
  // Gives the mute's ramp time to finish, since the check after it demands exact silence.
  Heard(0.05);
  EXPECT_EQ(Rms(Heard(0.3)), 0.f);
  EXPECT_TRUE(source_->isPlaying()) << "muted, not stopped";
  source_->mute = false;
  Heard(0.05);
  EXPECT_GT(Rms(Heard(0.3)), 0.3f);
}

TEST(AudioDeviceTest, TheDevicePathOpensOnSdlsDummyDriverAndCloses) {
  // Has to come before Open, as SDL reads the variable when its audio starts. The dummy driver
  // needs no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioDevice::Open(true);
  ASSERT_TRUE(AudioDevice::isOpen()) << SDL_GetError();
  // Loops, so the voice cannot run out while the device is pulling the mix at its own pace.
  const int voice = Mixer::Play(Tone(220, 0.5f, "x"), AudioGroup::Music, 1, true, 0);
  EXPECT_TRUE(Mixer::IsPlaying(voice));  // through the device lock
  Mixer::StopAll();
  AudioDevice::Close();
  EXPECT_FALSE(AudioDevice::isOpen());
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace engine::audio
