// The game's sound clips, synthesised: the looping music and the short effects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

constexpr int kSampleRate = 44100;

// Every clip name, in a fixed order; "main" is the music.
const std::vector<std::string>& soundNames();
// Mono 16-bit samples at kSampleRate; empty for an unknown name.
std::vector<int16_t> synthSound(const std::string& name);
// A canonical 44-byte-header PCM WAV file.
std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples, int rate);

}  // namespace art
