/*
 * Finds the node's animation component on first use and keeps it; while there is none, Play does
 * nothing and the next call looks again.
 */
#include "ui/SkeletonPlay.h"

eng::SkeletonAnimation* SkeletonPlay::skeleton() {
    if (!_skeleton) _skeleton = node()->GetComponent<eng::SkeletonAnimation>();
    return _skeleton;
}

void SkeletonPlay::Play() {
    if (eng::SkeletonAnimation* s = skeleton()) Play(s->startingAnimation, s->startingLoop);
}

void SkeletonPlay::Play(const std::string& animationName, bool loop) {
    eng::SkeletonAnimation* s = skeleton();
    if (!s) return;
    s->SetToSetupPose();
    s->ClearTracks();
    s->SetAnimation(0, animationName, loop);
}
