#pragma once
// AudioClip: a sound or a piece of music, decoded once into the mixer's format (44100 frames a
// second, interleaved stereo floats) and shared. Its name is what code compares (the music player
// keeps a track playing when the new clip has the same name). Clips hold WAV data (the music of
// the sound bundle too, whatever its file names say). Main thread only.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Registry.h"

namespace engine::audio {

class AudioClip {
 public:
  const std::string& name() const { return name_; }
  float length() const { return length_; }
  const std::vector<float>& pcm() const { return pcm_; }

  // Reads WAV data from a file. Null (logged) when the file cannot be read.
  static std::shared_ptr<const AudioClip> FromFile(const std::filesystem::path& file,
                                                   std::string name);
  // The same from the bytes of a file (asset bundles); null (logged) when unreadable.
  static std::shared_ptr<const AudioClip> FromMemory(std::string_view bytes, std::string name);
  // Samples already in the mixer's format (generated sounds, tests).
  static std::shared_ptr<const AudioClip> FromSamples(std::vector<float> stereo, std::string name);
  // A clip of the content folder: "sound/click" reads content/sound/click.wav.
  static std::shared_ptr<const AudioClip> Load(std::string_view id);

 private:
  std::string name_;
  float length_ = 0;
  std::vector<float> pcm_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine::audio

template <>
struct engine::FieldCodec<engine::audio::AudioClipRef>
    : engine::PlainCopy<engine::audio::AudioClipRef> {
  static void Read(engine::audio::AudioClipRef& out, const Json& in, LoadContext& ctx) {
    if (in.IsNull()) {
      out = nullptr;
      return;
    }
    if (!in.IsString()) ctx.Fail("a clip is a content id such as \"sound/click\", or null");
    out = engine::audio::AudioClip::Load(std::string_view(in.GetString(), in.GetStringLength()));
  }
  static void Write(const engine::audio::AudioClipRef& in, Json& out, JsonAllocator& alloc) {
    if (!in) return out.SetNull(), void();
    out.SetString(in->name().data(), static_cast<rapidjson::SizeType>(in->name().size()), alloc);
  }
};
