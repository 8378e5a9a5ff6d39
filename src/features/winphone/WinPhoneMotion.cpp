/*
 * Computes the wheel's timed highlights and the marquee's offset from arguments alone, keeping no
 * state.
 */
#include "features/winphone/WinPhoneMotion.h"

std::vector<WinPhoneMotion::Step> WinPhoneMotion::WheelSteps(int endIndex) {
    std::vector<Step> steps;
    if (endIndex < 0 || endIndex >= kCells) return steps;
    float addTime = kFirstStep;
    for (int i = 0; i < kCells; ++i) steps.push_back({i, addTime});
    for (int index = 0;; ++index) {
        if (index % kCells == endIndex) {
            steps.push_back({endIndex, kEndHold});
            return steps;
        }
        steps.push_back({index % kCells, addTime});
        // For endIndex 2 the second lap gives cell 0 for 0.1 s, cell 1 for 0.15 s, then the hold.
        // With endIndex 0 the loop returns before this division.
        addTime += kFirstStep / static_cast<float>(endIndex);
    }
}

float WinPhoneMotion::MarqueeStep(float currentDis, float dt, float speed, int lines) {
    float moveY = kLineHeight * static_cast<float>(lines);
    float next = currentDis + dt * speed;
    return next < moveY ? next : 0;
}
