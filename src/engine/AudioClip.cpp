/*
 * Turns WAV bytes into 16-bit clips at the mixer's rate and keeps them by name. Load looks in the
 * cache first, then reads the file through Resources and passes its bytes to FromWav, which either
 * copies the samples as they are or runs them through SDL's converter. Failures come back as null.
 * The cache and the set of names reported missing last until ClearCache empties both.
 */
#include "engine/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace eng {
namespace {
std::map<std::string, AudioClipPtr, std::less<>>& Cache() {
    static std::map<std::string, AudioClipPtr, std::less<>> c;
    return c;
}
std::set<std::string, std::less<>>& Reported() {
    static std::set<std::string, std::less<>> r;
    return r;
}
}  // namespace

AudioClipPtr AudioClip::FromWav(std::string_view bytes, std::string name) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // The 1 makes SDL close rw itself, even on failure. After success buf is ours, so every return
    // below must come after one SDL_FreeWAV.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        Log::Error("sound " + name + " is not a readable WAV: " + SDL_GetError());
        return nullptr;
    }
    // A header can claim any rate; one far from ours makes the conversion buffer (len times the
    // rate ratio) larger than memory. Sounds are short: refuse what would not fit in a few minutes.
    constexpr int kMinRate = 4000, kMaxRate = 192000;
    constexpr size_t kMaxDecodedBytes = size_t(10) * 60 * kRate * 2 * sizeof(int16_t);
    if (len == 0) {
        SDL_FreeWAV(buf);
        Log::Error("sound " + name + " has no samples");
        return nullptr;
    }
    if (spec.freq < kMinRate || spec.freq > kMaxRate) {
        SDL_FreeWAV(buf);
        Log::Error("sound " + name + " has an unsupported rate of " + std::to_string(spec.freq) + " Hz");
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    // name is moved from here on, so later messages read clip->name.
    clip->name = std::move(name);
    clip->channels = spec.channels >= 2 ? 2 : 1;
    if (spec.format == AUDIO_S16SYS && spec.freq == kRate && spec.channels <= 2) {
        // The game's own sounds: taken as they are.
        clip->samples.resize(len / sizeof(int16_t));
        std::memcpy(clip->samples.data(), buf, clip->samples.size() * sizeof(int16_t));
        SDL_FreeWAV(buf);
        return clip;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                          static_cast<Uint8>(clip->channels), kRate) < 0) {
        SDL_FreeWAV(buf);
        Log::Error("sound " + clip->name + " cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    // SDL converts in place, so the buffer must hold len times len_mult, the largest size on the
    // way, not just the input. The limit is checked before allocating: 2 * 105,840,000 bytes.
    size_t workBytes = static_cast<size_t>(len) * std::max(cvt.len_mult, 1);
    if (workBytes > kMaxDecodedBytes * 2) {
        SDL_FreeWAV(buf);
        Log::Error("sound " + clip->name + " is too long to play");
        return nullptr;
    }
    std::vector<Uint8> work(workBytes);
    std::memcpy(work.data(), buf, len);
    SDL_FreeWAV(buf);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Error("sound " + clip->name + " cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    // len_cvt is the size after conversion; the rest of work is scratch and is not copied.
    size_t outBytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : len;
    clip->samples.resize(outBytes / sizeof(int16_t));
    std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(int16_t));
    return clip;
}

AudioClipPtr AudioClip::Load(std::string_view name) {
    auto& c = Cache();
    if (auto it = c.find(name); it != c.end()) return it->second;
    std::string rel = "art/sound/" + std::string(name) + ".wav";
    auto bytes = Resources::ReadText(rel);
    AudioClipPtr clip;
    if (bytes)
        clip = FromWav(*bytes, std::string(name));
    else if (Reported().insert(std::string(name)).second)
        Log::Error("sound missing: " + Resources::PathOf(rel) + " (plays silence)");
    // A failed name is not cached, so the next Load asks Resources again.
    if (clip) c.emplace(std::string(name), clip);
    return clip;
}

void AudioClip::ClearCache() {
    // A clip still held by a player stays alive through its shared pointer; later Loads decode
    // afresh, and a missing sound is logged again.
    Cache().clear();
    Reported().clear();
}

}  // namespace eng
