#pragma once
// Skeletal-style animation data (<root>/anim/<name>.json):
//   {"bones":[{"name":"root"},{"name":"legL","parent":"root","x":0,"y":-20,"rotation":0,
//              "scaleX":1,"scaleY":1}, ...],
//    "slots":[{"name":"legL","bone":"legL","size":[12,40],"offset":[0,-20],"color":"#5a3a20",
//              "sprite":"icon_head_1"}, ...],            (drawn in this order; sprite optional;
//                                                       "shape":"disc" fills a round slot without one)
//    "animations":{"walk":{"duration":1.0,"bones":{"legL":{
//        "rotate":[[0,25],[0.5,-25],[1,25]],              (time, degrees added to the setup pose)
//        "translate":[[0,0,0],[0.25,0,4]],                 (time, x, y added)
//        "scale":[[0,1,1],[0.5,1.3,1.3]]}}}}}              (time, factors)
// Keys are interpolated linearly; before the first key the first applies, after the last the last.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace eng {

struct BonePose {
    Vec2 position;
    float rotation = 0;  // degrees, counter-clockwise
    Vec2 scale{1, 1};
};

struct SkeletonBone {
    std::string name;
    int parent = -1;
    BonePose setup;
};

struct SkeletonSlot {
    std::string name;
    int bone = 0;
    Vec2 size{10, 10};
    Vec2 offset;
    Color color = Color::White();
    std::string sprite;
    bool disc = false;
};

struct BoneTimeline {
    int bone = 0;
    std::vector<std::vector<float>> rotate, translate, scale;  // rows of (time, values…)
};

struct SkeletonAnimationClip {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> timelines;
};

class SkeletonData {
  public:
    std::string name;
    std::vector<SkeletonBone> bones;
    std::vector<SkeletonSlot> slots;
    std::map<std::string, SkeletonAnimationClip, std::less<>> animations;

    const SkeletonAnimationClip* FindAnimation(std::string_view n) const;
    // Parses the JSON text; null and a logged error when it is malformed.
    static std::shared_ptr<SkeletonData> Parse(std::string_view text, std::string name);
    // anim/<name>.json below the asset root, cached; null when missing or malformed.
    static std::shared_ptr<SkeletonData> Load(std::string_view name);
    static void ClearCache();
};
using SkeletonDataPtr = std::shared_ptr<SkeletonData>;

}  // namespace eng
