#pragma once
// A sound clip decoded to the mixer's format: 16-bit samples at 44100 Hz, one channel or two (a
// minute of music is 5 MB in stereo, a quarter of what floats would take).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioClip {
  public:
    static constexpr int kRate = 44100;
    std::string name;
    // Interleaved left/right when there are two channels.
    std::vector<int16_t> samples;
    int channels = 2;
    size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
    float seconds() const { return static_cast<float>(frames()) / kRate; }

    // Clip "click" is <root>/art/sound/click.wav; cached; null (logged once) when missing.
    static std::shared_ptr<AudioClip> Load(std::string_view name);
    // Decodes WAV bytes of any format SDL reads; null when they are not a WAV.
    static std::shared_ptr<AudioClip> FromWav(std::string_view bytes, std::string name);
    static void ClearCache();
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace eng
