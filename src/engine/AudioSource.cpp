#include "engine/AudioSource.h"

#include <algorithm>
#include <vector>

#include "engine/Audio.h"
#include "engine/Voice.h"

namespace eng {
namespace {
// Never destroyed: players in a scene that outlives main (the App is freed after every
// function-local static) still take themselves off it in their destructors.
std::vector<AudioSource*>& Live() {
    static auto* v = new std::vector<AudioSource*>;
    return *v;
}
}  // namespace

AudioSource::AudioSource() : _voice(std::make_shared<Voice>()) {
    Live().push_back(this);
}

AudioSource::~AudioSource() {
    Audio::Stop(_voice);
    std::erase(Live(), this);
}

void AudioSource::SyncAll() {
    for (AudioSource* s : Live()) Audio::Configure(*s->_voice, s->volume, s->loop, s->pitch);
}

void AudioSource::Play() {
    Audio::Stop(_voice);
    _voice->clip = clip;
    Audio::Configure(*_voice, volume, loop, pitch);
    Audio::Start(_voice);
}

void AudioSource::Stop() {
    Audio::Stop(_voice);
}

bool AudioSource::isPlaying() const {
    return Audio::Playing(*_voice);
}

float AudioSource::time() const {
    return static_cast<float>(Audio::Position(*_voice) / AudioClip::kRate);
}

void AudioSource::DumpProps(nlohmann::json& props) const {
    props["clip"] = clip ? clip->name : "";
    props["playing"] = isPlaying();
    props["pitch"] = pitch;
}

}  // namespace eng
