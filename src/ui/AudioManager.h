#pragma once
// Background music and the named sound effects on one shared pool of players, with the player's
// music and effect switches kept in the preference store (0 on, 1 off).
#include <map>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Singleton.h"

class AudioManager : public eng::SingletonBehaviour<AudioManager> {
  public:
    static constexpr const char* kSoundKey = "sound";
    static constexpr const char* kSoundEffectKey = "soundEffect";
    static constexpr const char* kMain = "main";

    // Every clip of the game; when nothing was laid out, filled from the assets' sound folder as
    // each clip is first played.
    std::vector<eng::AudioClipPtr> AudioClipList;
    eng::AudioSource* mainAudio = nullptr;

    // The clips the game plays, by name.
    static const std::vector<std::string>& ClipNames();

    // Reads both switches and indexes the clip list (an empty one: the assets' clips, on demand).
    void Awake() override;
    // Re-indexes after AudioClipList was replaced (those clips, and no others, play from then on).
    void IndexClips();

    void PlayMain();
    void StopMain();
    void ChangeMainSpeed(float speed);
    void Click() { PlayEffectAudio("click", 1, false); }
    void openFunction() { PlayEffectAudio("openFun", 1, false); }
    void startPuzzle() { PlayEffectAudio("start", 1, false); }
    void Success() { PlayEffectAudio("success", 1, false); }
    void Fail() { PlayEffectAudio("fail", 1, false); }
    void Energy() { PlayEffectAudio("energy", 1, false); }

    void PlayAudio(const std::string& audioName, float volume, bool loop);
    void PlayEffectAudio(const std::string& audioName, float volume, bool loop);
    // The clip of that name (loaded now if it comes from the assets), or null.
    eng::AudioClipPtr GetClip(const std::string& clipName);

    void ChangeSoundStates(bool isOn);
    void ChangeSoundEffectStates(bool isOn);
    int GetSoundInfo() const { return _soundIsOn; }
    int GetSoundEffectInfo() const { return _soundEffectIsOn; }

    const std::vector<eng::AudioSource*>& players() const { return _audioSourceList; }
    const char* TypeName() const override { return "AudioManager"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    // The first player not playing, or a new one on this node.
    eng::AudioSource* freePlayer();

    std::vector<eng::AudioSource*> _audioSourceList;
    std::map<std::string, eng::AudioClipPtr> _dic;
    int _soundIsOn = 0;
    int _soundEffectIsOn = 0;
    bool _fromAssets = false;
};
