#include "engine/audio/AudioSource.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioComponents.h"
#include "engine/core/Time.h"
#include "engine/gfx/Sprite.h"
#include "engine/log/Log.h"

namespace engine::audio {
namespace {

constexpr int kChannels = 32;
bool deviceOpen = false;
std::vector<bool> channelsTaken;

int TakeChannel() {
  for (int i = 0; i < static_cast<int>(channelsTaken.size()); ++i)
    if (!channelsTaken[i]) {
      channelsTaken[i] = true;
      return i;
    }
  return -1;
}

// Length of a WAV file without an audio device (headless runs keep the timing of sounds).
float WavLength(const std::filesystem::path& file) {
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(file.c_str(), &spec, &buf, &len)) return 0;
  SDL_FreeWAV(buf);
  const int bytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  return bytes > 0 && spec.freq > 0 ? static_cast<float>(len) / bytes / spec.freq : 0.f;
}

float WavLength(std::string_view bytes) {
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr || !SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return 0;
  SDL_FreeWAV(buf);
  const int bytesPerFrame = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  return bytesPerFrame > 0 && spec.freq > 0 ? static_cast<float>(len) / bytesPerFrame / spec.freq
                                            : 0.f;
}

}  // namespace

void AudioDevice::Open(bool withDevice) {
  if (deviceOpen || !withDevice) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::Warning("No sound: the audio system did not start ({}); the game goes on silent",
                 SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log::Warning("No sound: the audio device did not open ({}); the game goes on silent",
                 Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  channelsTaken.assign(kChannels, false);
  deviceOpen = true;
}

void AudioDevice::Close() {
  if (!deviceOpen) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  deviceOpen = false;
  channelsTaken.clear();
}

bool AudioDevice::isOpen() {
  return deviceOpen;
}

AudioClip::~AudioClip() {
  if (chunk_ && deviceOpen) Mix_FreeChunk(chunk_);
}

std::shared_ptr<const AudioClip> AudioClip::FromFile(const std::filesystem::path& file,
                                                     std::string name) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  if (deviceOpen) {
    clip->chunk_ = Mix_LoadWAV(file.c_str());
    if (!clip->chunk_) {
      log::Error("Sound {} cannot be read: {}", file.string(), Mix_GetError());
      return nullptr;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    const int bytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    if (bytes > 0 && freq > 0)
      clip->length_ = static_cast<float>(clip->chunk_->alen) / bytes / freq;
  } else {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
      log::Error("Sound {} is missing", file.string());
      return nullptr;
    }
    if (file.extension() == ".wav") clip->length_ = WavLength(file);
  }
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::FromMemory(std::string_view bytes, std::string name) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  if (deviceOpen) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    clip->chunk_ = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!clip->chunk_) {
      log::Error("Sound {} cannot be read: {}", clip->name_, Mix_GetError());
      return nullptr;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    const int frame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    if (frame > 0 && freq > 0)
      clip->length_ = static_cast<float>(clip->chunk_->alen) / frame / freq;
  } else {
    if (bytes.empty()) {
      log::Error("Sound {} is empty", clip->name_);
      return nullptr;
    }
    clip->length_ = WavLength(bytes);
  }
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view id) {
  for (const char* ext : {".wav", ".ogg", ".mp3"}) {
    const auto file = gfx::ContentFile(id, ext);
    if (file.empty()) {
      log::Error("Sound id \"{}\" is refused: ids are paths inside the content folder", id);
      return nullptr;
    }
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
      const std::string_view base = id.substr(id.find_last_of('/') + 1);
      return FromFile(file, std::string(base));
    }
  }
  log::Error("Sound \"{}\" is missing from the content folder", id);
  return nullptr;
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

void AudioSource::Begin(AudioClipRef c, float scale, bool loops) {
  Stop();
  if (!c) return;
  playing_ = std::move(c);
  looping_ = loops;
  scale_ = scale;
  endsAt_ = Time::unscaledTime() + playing_->length();
  if (deviceOpen && playing_->chunk()) {
    if (channel_ < 0) channel_ = TakeChannel();
    if (channel_ >= 0) Mix_PlayChannel(channel_, playing_->chunk(), loops ? -1 : 0);
  }
  ApplyVolume();
}

void AudioSource::Stop() {
  if (deviceOpen && channel_ >= 0) Mix_HaltChannel(channel_);
  playing_ = nullptr;
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  if (deviceOpen && channel_ >= 0 && playing_->chunk()) return Mix_Playing(channel_) != 0;
  return looping_ || Time::unscaledTime() < endsAt_;
}

void AudioSource::ApplyVolume() {
  if (!deviceOpen || channel_ < 0) return;
  const float v = mute ? 0.f : std::clamp(volume * scale_, 0.f, 1.f);
  Mix_Volume(channel_, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

void AudioSource::LateUpdate() {
  ApplyVolume();
  if (playing_ && !isPlaying()) playing_ = nullptr;
}

void AudioSource::OnDisable() {
  Stop();
  if (deviceOpen && channel_ >= 0 && channel_ < static_cast<int>(channelsTaken.size()))
    channelsTaken[channel_] = false;
  channel_ = -1;
}

void AudioSource::Reflect(TypeBuilder& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("mute", &AudioSource::mute)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake);
  t.Method("Play", &AudioSource::Play);
  t.Method("Stop", &AudioSource::Stop);
}

void RegisterAudioComponents() {
  ComponentRegistry::Register<AudioSource>();
}

}  // namespace engine::audio
