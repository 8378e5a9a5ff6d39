#include "engine/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/Log.h"
#include "engine/Voice.h"

namespace eng {
namespace {

struct Mixer {
    std::mutex mutex;
    std::vector<std::shared_ptr<Voice>> voices;
    SDL_AudioDeviceID device = 0;
};

// Never destroyed: players freed after main (a scene still alive at exit) stop their voices
// through it, and the device thread may still be mixing until the process ends.
Mixer& M() {
    static auto* m = new Mixer;
    return *m;
}

// Moves a voice on by frames, ending or wrapping it; returns false once it has ended.
bool Advance(Voice& v, double frames) {
    size_t n = v.clip ? v.clip->frames() : 0;
    v.position += frames;
    if (n == 0) {
        v.playing = v.loop;  // a looping player without sound keeps "playing"
        return v.playing;
    }
    if (v.position >= n) {
        if (v.loop)
            v.position = std::fmod(v.position, static_cast<double>(n));
        else
            v.playing = false;
    }
    return v.playing;
}

void Mix(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<float*>(stream);
    int frames = len / static_cast<int>(2 * sizeof(float));
    std::fill(out, out + frames * 2, 0.f);
    auto& m = M();
    std::lock_guard lock(m.mutex);
    for (auto& vp : m.voices) {
        Voice& v = *vp;
        if (!v.playing || !v.clip || v.clip->frames() == 0) continue;
        const auto& s = v.clip->samples;
        size_t n = v.clip->frames();
        double step = std::max(0.01f, v.pitch);
        for (int i = 0; i < frames && v.playing; ++i) {
            // Linear interpolation between neighbouring frames: pitch is a real resampling.
            size_t a = static_cast<size_t>(v.position);
            double f = v.position - a;
            size_t b = a + 1 < n ? a + 1 : (v.loop ? 0 : a);
            out[2 * i] += v.volume * static_cast<float>(s[2 * a] * (1 - f) + s[2 * b] * f);
            out[2 * i + 1] += v.volume * static_cast<float>(s[2 * a + 1] * (1 - f) + s[2 * b + 1] * f);
            Advance(v, step);
        }
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
    std::erase_if(m.voices, [](const std::shared_ptr<Voice>& v) { return !v->playing; });
}

}  // namespace

bool Audio::Init(bool silent) {
    auto& m = M();
    if (m.device) return true;
    if (silent) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("no audio (") + SDL_GetError() + "); sounds are silent");
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = AudioClip::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Mix;
    m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m.device) {
        Log::Info(std::string("no audio device (") + SDL_GetError() + "); sounds are silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(m.device, 0);
    return true;
}

void Audio::Shutdown() {
    auto& m = M();
    if (m.device) {
        SDL_CloseAudioDevice(m.device);
        m.device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::lock_guard lock(m.mutex);
    m.voices.clear();
}

bool Audio::HasDevice() {
    return M().device != 0;
}

void Audio::Update(float dt) {
    auto& m = M();
    if (m.device) return;
    std::lock_guard lock(m.mutex);
    for (auto& v : m.voices)
        if (v->playing) Advance(*v, dt * AudioClip::kRate * std::max(0.01f, v->pitch));
    std::erase_if(m.voices, [](const std::shared_ptr<Voice>& v) { return !v->playing; });
}

void Audio::Start(const std::shared_ptr<Voice>& v) {
    auto& m = M();
    std::lock_guard lock(m.mutex);
    v->position = 0;
    v->playing = true;
    if (std::find(m.voices.begin(), m.voices.end(), v) == m.voices.end()) m.voices.push_back(v);
}

void Audio::Stop(const std::shared_ptr<Voice>& v) {
    auto& m = M();
    std::lock_guard lock(m.mutex);
    v->playing = false;
    std::erase(m.voices, v);
}

bool Audio::Playing(const Voice& v) {
    std::lock_guard lock(M().mutex);
    return v.playing;
}

double Audio::Position(const Voice& v) {
    std::lock_guard lock(M().mutex);
    return v.position;
}

void Audio::Configure(Voice& v, float volume, bool loop, float pitch) {
    std::lock_guard lock(M().mutex);
    v.volume = std::clamp(volume, 0.f, 1.f);
    v.loop = loop;
    // The mixer steps through the clip by pitch: keep it a usable speed.
    v.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 100.f) : 1.f;
}

}  // namespace eng
