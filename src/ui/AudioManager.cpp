/*
 * Plays music and effects through one growing list of audio sources, reusing the first idle one.
 * Awake reads the two switches and builds the name index; later lookups go through that index and,
 * when no clip list was laid out, load from the assets on first use. mainAudio remembers the
 * player whose speed ChangeMainSpeed alters.
 */
#include "ui/AudioManager.h"

#include <algorithm>

#include "engine/Prefs.h"

const std::vector<std::string>& AudioManager::ClipNames() {
    static const std::vector<std::string> names{"main",    "click", "openFun", "start",
                                                "success", "fail",  "energy"};
    return names;
}

void AudioManager::Awake() {
    _soundIsOn = eng::Prefs::GetInt(kSoundKey, 0);
    _soundEffectIsOn = eng::Prefs::GetInt(kSoundEffectKey, 0);
    // Nothing laid out: the game's clips come from the assets' sound folder, each as it is first
    // played (the music alone is megabytes, which the first frame need not wait for).
    bool fromAssets = AudioClipList.empty();
    // IndexClips clears _fromAssets, so the flag is taken before this call and set again after it.
    IndexClips();
    _fromAssets = fromAssets;
}

void AudioManager::IndexClips() {
    _fromAssets = false;
    _dic.clear();
    for (const auto& clip : AudioClipList)
        if (clip) _dic[clip->name] = clip;
}

eng::AudioClipPtr AudioManager::GetClip(const std::string& clipName) {
    if (auto it = _dic.find(clipName); it != _dic.end()) return it->second;
    if (!_fromAssets) return nullptr;
    const auto& names = ClipNames();
    if (std::find(names.begin(), names.end(), clipName) == names.end()) return nullptr;
    // A missing clip is logged by the loader (once) and simply stays silent.
    eng::AudioClipPtr clip = eng::AudioClip::Load(clipName);
    if (clip) AudioClipList.push_back(clip);
    // A failed load is indexed as null too, so the next request ends at the lookup instead of
    // loading again.
    _dic[clipName] = clip;
    return clip;
}

eng::AudioSource* AudioManager::freePlayer() {
    for (eng::AudioSource* p : _audioSourceList)
        if (!p->isPlaying()) return p;
    eng::AudioSource* p = node()->AddComponent<eng::AudioSource>();
    _audioSourceList.push_back(p);
    return p;
}

void AudioManager::PlayMain() {
    PlayAudio(kMain, 0.8f, true);
}

void AudioManager::StopMain() {
    // Cleared so that the next PlayAudio of the main clip can record its player again.
    mainAudio = nullptr;
    for (eng::AudioSource* p : _audioSourceList) {
        if (p->clip && p->clip->name == kMain) {
            p->Stop();
            return;
        }
    }
}

void AudioManager::ChangeMainSpeed(float speed) {
    if (mainAudio) mainAudio->pitch = speed;
}

void AudioManager::PlayAudio(const std::string& audioName, float volume, bool loop) {
    if (_soundIsOn == 1) return;
    eng::AudioSource* p = freePlayer();
    p->clip = GetClip(audioName);
    p->volume = volume;
    p->loop = loop;
    // A reused player may still carry the speed that ChangeMainSpeed gave it.
    p->pitch = 1;
    p->Play();
    if (!mainAudio && audioName == kMain) mainAudio = p;
}

void AudioManager::PlayEffectAudio(const std::string& audioName, float volume, bool loop) {
    if (_soundEffectIsOn == 1) return;
    eng::AudioSource* p = freePlayer();
    p->clip = GetClip(audioName);
    // Without a clip the player is not started.
    if (!p->clip) return;
    p->volume = volume;
    p->loop = loop;
    p->pitch = 1;
    p->Play();
}

void AudioManager::ChangeSoundStates(bool isOn) {
    // Set before PlayMain, which would do nothing while the switch still reads 1.
    _soundIsOn = isOn ? 0 : 1;
    if (isOn)
        PlayMain();
    else
        StopMain();
    eng::Prefs::SetInt(kSoundKey, _soundIsOn);
}

void AudioManager::ChangeSoundEffectStates(bool isOn) {
    _soundEffectIsOn = isOn ? 0 : 1;
    eng::Prefs::SetInt(kSoundEffectKey, _soundEffectIsOn);
}

void AudioManager::DumpProps(nlohmann::json& props) const {
    props["sound"] = _soundIsOn;
    props["soundEffect"] = _soundEffectIsOn;
    props["players"] = _audioSourceList.size();
}
