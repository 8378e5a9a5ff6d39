#include "engine/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Voice.h"

namespace eng {
namespace {

struct Mixer {
    std::mutex mutex;
    std::vector<std::shared_ptr<Voice>> voices;
    // Set by the opener once the device plays; until then voices move on in game time.
    std::atomic<SDL_AudioDeviceID> device{0};
    std::thread opener;
    std::atomic<bool> opening{false};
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
        // One channel plays on both sides.
        size_t ch = static_cast<size_t>(v.clip->channels), right = ch - 1;
        constexpr float kUnit = 1.f / 32768;
        double step = std::max(0.01f, v.pitch);
        for (int i = 0; i < frames && v.playing; ++i) {
            // Linear interpolation between neighbouring frames: pitch is a real resampling.
            size_t a = static_cast<size_t>(v.position);
            double f = v.position - a;
            size_t b = a + 1 < n ? a + 1 : (v.loop ? 0 : a);
            out[2 * i] += v.volume * kUnit * static_cast<float>(s[ch * a] * (1 - f) + s[ch * b] * f);
            out[2 * i + 1] +=
                v.volume * kUnit * static_cast<float>(s[ch * a + right] * (1 - f) + s[ch * b + right] * f);
            Advance(v, step);
        }
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
    std::erase_if(m.voices, [](const std::shared_ptr<Voice>& v) { return !v->playing; });
}

}  // namespace

namespace {

// ALSA writes its own complaints (a dozen lines on a machine without a sound card) straight to
// stderr. SDL loads the library at run time; the same library, loaded here first, is told to keep
// quiet. No ALSA on the machine: nothing to silence.
void IgnoreAlsa(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* lib = SDL_LoadObject("libasound.so.2");
    if (!lib) return;
    auto set = reinterpret_cast<int (*)(Handler)>(SDL_LoadFunction(lib, "snd_lib_error_set_handler"));
    if (set) set(IgnoreAlsa);
    // Kept loaded: the handler lives in the library for the rest of the run.
}

void Open() {
    // SDL keeps a thread's error text in storage of its own that only its own threads free.
    struct TlsCleanup {
        ~TlsCleanup() { SDL_TLSCleanup(); }
    } tls;
    auto& m = M();
    QuietAlsa();
    std::string why;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else {
        SDL_AudioSpec want{}, have{};
        want.freq = AudioClip::kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = Mix;
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id) {
            {
                // Voices started meanwhile go on from where game time has taken them.
                std::lock_guard lock(m.mutex);
                m.device = id;
            }
            SDL_PauseAudioDevice(id, 0);
            Log::Stage("sound device open");
            m.opening = false;
            return;
        }
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Log::Info("no sound device; the game runs silent");
    Log::Debug("audio: " + why);
    m.opening = false;
}

}  // namespace

bool Audio::Init(bool silent) {
    auto& m = M();
    if (m.device || m.opening) return true;
    if (silent) return false;
    // Finding a device can take a fifth of a second (longer without one, as every driver is
    // tried): done beside the first frames, not before them.
    m.opening = true;
#ifdef __EMSCRIPTEN__
    Open();  // no threads in the browser build
#else
    m.opener = std::thread(Open);
#endif
    return true;
}

void Audio::Shutdown() {
    auto& m = M();
    if (m.opener.joinable()) m.opener.join();
    if (SDL_AudioDeviceID id = m.device.exchange(0)) {
        SDL_CloseAudioDevice(id);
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
    std::lock_guard lock(m.mutex);
    if (m.device) return;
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
