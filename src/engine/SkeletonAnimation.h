#pragma once
// A skeletal-style animation player on a node: named animations from data play on tracks (higher
// tracks apply over lower ones), a track can be cleared at once or faded out over a mix time, and
// the skeleton can be put back in its setup pose. Drawn as the data's slots over the bones.
#include <map>
#include <string>

#include "engine/Graphic.h"
#include "engine/SkeletonData.h"

namespace eng {

class SkeletonAnimation : public Graphic {
  public:
    SkeletonAnimation();
    ~SkeletonAnimation() override;

    // Played on track 0 when data is set (a layout's "animation" and "loop").
    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1;

    void SetData(const std::string& name);
    void SetData(SkeletonDataPtr data);
    const SkeletonDataPtr& data() const { return _data; }

    // False (logged) for an unknown animation.
    bool SetAnimation(int track, const std::string& name, bool loop);
    // Removes a track's animation; with a mix time it fades out over that many seconds.
    void ClearTrack(int track, float mixDuration = 0);
    void ClearTracks();
    // Every bone back at its setup values (tracks keep playing from the next update).
    void SetToSetupPose();
    // The animation playing on a track ("" for none or fading out).
    std::string CurrentAnimation(int track = 0) const;
    float TrackTime(int track = 0) const;
    // The pose of a bone relative to the skeleton's origin, as last applied.
    BonePose WorldPose(const std::string& bone) const;

    // Advances the tracks by dt and applies them.
    void Update(float dt);
    // Updates every player on a shown node (the frame calls this).
    static void UpdateAll(float dt);

    void Draw(Canvas& canvas) const override;
    void DumpProps(nlohmann::json& props) const override;
    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "SkeletonAnimation"; }

  private:
    struct Track {
        const SkeletonAnimationClip* clip = nullptr;
        float time = 0;
        bool loop = false;
        float mixDuration = 0;  // > 0 while fading out
        float mixTime = 0;
    };
    void Apply();
    void ComposeWorld();
    SkeletonDataPtr _data;
    std::map<int, Track> _tracks;
    std::vector<BonePose> _local, _world;
};

}  // namespace eng
