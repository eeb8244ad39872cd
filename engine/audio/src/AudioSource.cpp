/*
 * Decodes WAV data into clips, opens the output device and plays a source's clip through the
 * Mixer. Open hands SDL a callback that pulls the mix; without a device, the sources drive it with
 * the clock through AdvanceTo. A source keeps two voice ids: the current one and the one a
 * crossfade is taking out. Begin swaps them, and LateUpdate passes on volume and mute and forgets
 * voices that have ended.
 */
#include "engine/audio/AudioSource.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioComponents.h"
#include "engine/core/Time.h"
#include "engine/gfx/Sprite.h"
#include "engine/log/Log.h"

namespace engine::audio {
namespace {

// 0 means no device is open, which is also what SDL returns on failure.
SDL_AudioDeviceID device = 0;

void LockDevice() {
  if (device != 0) SDL_LockAudioDevice(device);
}
void UnlockDevice() {
  if (device != 0) SDL_UnlockAudioDevice(device);
}

// The device's thread asks for the next stretch of the mix.
void Pull(void*, Uint8* stream, int bytes) {
  // Render adds to the buffer, so it must start at silence. A frame is 8 bytes: 8192 bytes ask for
  // 1024 frames.
  std::memset(stream, 0, static_cast<std::size_t>(bytes));
  Mixer::Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

// WAV bytes in the mixer's format, or an empty list (the reason in `error`).
std::vector<float> Decode(std::string_view bytes, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  // The 1 makes SDL close rw, on failure too.
  if (rw == nullptr || !SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
    error = SDL_GetError();
    return {};
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2,
                        Mixer::kRate) < 0) {
    error = SDL_GetError();
    SDL_FreeWAV(buf);
    return {};
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate size, len *
  // len_mult.
  std::vector<Uint8> work(static_cast<std::size_t>(len) * static_cast<std::size_t>(cvt.len_mult));
  std::memcpy(work.data(), buf, len);
  SDL_FreeWAV(buf);
  cvt.len = static_cast<int>(len);
  cvt.buf = work.data();
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    error = SDL_GetError();
    return {};
  }
  const int outBytes = cvt.needed ? cvt.len_cvt : static_cast<int>(len);
  std::vector<float> pcm(static_cast<std::size_t>(outBytes) / sizeof(float));
  std::memcpy(pcm.data(), work.data(), pcm.size() * sizeof(float));
  // A trailing half frame would break the left-right pairs.
  if (pcm.size() % 2) pcm.pop_back();
  return pcm;
}

}  // namespace

void AudioDevice::Open(bool withDevice) {
  if (device != 0 || !withDevice) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::Warning("No sound: the audio system did not start ({}); the game goes on silent",
                 SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = Mixer::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &Pull;
  // With 0 allowed changes SDL converts for the hardware itself, so Pull can count on the format
  // asked for.
  device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    log::Warning("No sound: the audio device did not open ({}); the game goes on silent",
                 SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // SDL opens the device paused. The lock goes in before playback starts, so voice changes on the
  // main thread are guarded from the first pull.
  Mixer::SetDeviceLock(&LockDevice, &UnlockDevice);
  SDL_PauseAudioDevice(device, 0);
}

void AudioDevice::Close() {
  if (device == 0) return;
  // Pausing first ends the pulls, so the lock can be taken away; from then on AdvanceTo moves the
  // mix again.
  SDL_PauseAudioDevice(device, 1);
  Mixer::SetDeviceLock(nullptr, nullptr);
  SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::isOpen() {
  return device != 0;
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::vector<float> stereo,
                                                        std::string name) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  if (stereo.size() % 2) stereo.pop_back();
  // 88200 floats are 44100 frames, one second.
  clip->length_ = static_cast<float>(stereo.size() / 2) / Mixer::kRate;
  clip->pcm_ = std::move(stereo);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::FromMemory(std::string_view bytes, std::string name) {
  std::string error;
  auto pcm = Decode(bytes, error);
  // An empty list means a decoding error or a WAV without samples; only the first fills in error.
  if (pcm.empty()) {
    log::Error("Sound {} cannot be read ({}); it stays silent", name,
               error.empty() ? "no samples" : error);
    return nullptr;
  }
  return FromSamples(std::move(pcm), std::move(name));
}

std::shared_ptr<const AudioClip> AudioClip::FromFile(const std::filesystem::path& file,
                                                     std::string name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::Error("Sound {} is missing", file.string());
    return nullptr;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromMemory(bytes, std::move(name));
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view id) {
  const auto file = gfx::ContentFile(id, ".wav");
  if (file.empty()) {
    log::Error("Sound id \"{}\" is refused: ids are paths inside the content folder", id);
    return nullptr;
  }
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    log::Error("Sound \"{}\" is missing from the content folder", id);
    return nullptr;
  }
  // "sound/click" is named "click". Without a slash, npos + 1 wraps to 0 and the whole id is the
  // name.
  const std::string_view base = id.substr(id.find_last_of('/') + 1);
  return FromFile(file, std::string(base));
}

void AudioSource::Start() {
  if (playOnAwake) Play();
}

void AudioSource::Play() {
  Begin(clip, 1, loop);
}

void AudioSource::PlayOneShot(AudioClipRef oneShot, float volumeScale) {
  Begin(std::move(oneShot), volumeScale, false);
}

float AudioSource::Level() const {
  return mute ? 0.f : std::clamp(volume * scale_, 0.f, 1.f);
}

void AudioSource::Begin(AudioClipRef c, float scale, bool loops) {
  // The mix must first catch up to now with the old voices; otherwise the new clip would be
  // rendered into time already past.
  Mixer::AdvanceTo(Time::unscaledTime());
  const bool crossfade = fade > 0 && voice_ != 0 && Mixer::IsPlaying(voice_);
  const float ramp = crossfade ? fade : Mixer::kDeclick;
  // Only one fading voice is remembered, so an earlier crossfade is cut short here.
  if (fading_ != 0) Mixer::Stop(fading_, Mixer::kDeclick);
  fading_ = 0;
  if (voice_ != 0) Mixer::Stop(voice_, ramp);
  if (crossfade) fading_ = voice_;
  voice_ = 0;
  playing_ = std::move(c);
  scale_ = scale;
  // A null clip thus works as a stop, over the fade if one applies.
  if (!playing_) return;
  voice_ = Mixer::Play(playing_, group, Level(), loops, ramp);
}

void AudioSource::Stop() {
  for (int v : {voice_, fading_})
    if (v != 0) Mixer::Stop(v, Mixer::kDeclick);
  voice_ = fading_ = 0;
  playing_ = nullptr;
}

bool AudioSource::isPlaying() const {
  if (voice_ == 0) return false;
  Mixer::AdvanceTo(Time::unscaledTime());
  return Mixer::IsPlaying(voice_);
}

void AudioSource::LateUpdate() {
  Mixer::AdvanceTo(Time::unscaledTime());
  // The track fading out is this source's too: mute silences it at once.
  if (fading_ != 0 && (mute || !Mixer::IsSounding(fading_))) {
    Mixer::Stop(fading_, Mixer::kDeclick);
    fading_ = 0;
  }
  if (voice_ == 0) return;
  if (!Mixer::IsPlaying(voice_)) {
    voice_ = 0;
    playing_ = nullptr;
    return;
  }
  // Sent on each update so that changed fields are heard; the mixer ignores an unchanged level.
  Mixer::SetVolume(voice_, Level());
}

void AudioSource::OnDisable() {
  // The mixer knows nothing of sources, so a looping voice would play on without this.
  Stop();
}

void AudioSource::Reflect(TypeBuilder& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("group", &AudioSource::group)
      .Field("volume", &AudioSource::volume)
      .Field("mute", &AudioSource::mute)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("fade", &AudioSource::fade);
  t.Method("Play", &AudioSource::Play);
  t.Method("Stop", &AudioSource::Stop);
}

void RegisterAudioComponents() {
  ComponentRegistry::Register<AudioSource>();
}

}  // namespace engine::audio
