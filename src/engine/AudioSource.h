#pragma once
#include <memory>

#include "engine/AudioClip.h"
#include "engine/Node.h"

namespace eng {

struct Voice;

// A clip player on a node: volume, loop, pitch (a real speed change: 2 plays twice as fast and an
// octave up), play, stop. Without an audio device it keeps time silently.
class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;
    AudioClipPtr clip;
    float volume = 1;
    bool loop = false;
    float pitch = 1;

    void Play();
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const;

    // Hands every player's volume, loop and pitch to the mixer (the frame calls this, so a pitch
    // set while playing takes effect at once).
    static void SyncAll();

    void DumpProps(nlohmann::json& props) const override;
    const char* TypeName() const override { return "AudioSource"; }

  private:
    std::shared_ptr<Voice> _voice;
};

}  // namespace eng
