/*
 * Walks both figures with one shared routine, each keeping its own direction and pause.
 */
#include "ui/XiaoRen.h"

#include <cmath>

void XiaoRen::Update(float dt) {
    walk(Ani1, stopTime1, isLeft1, dt);
    walk(Ani2, stopTime2, isLeft2, dt);
}

void XiaoRen::walk(eng::Node* figure, float& stopTime, bool& isLeft, float dt) {
    if (!figure) return;
    if (stopTime > 0) {
        stopTime -= dt;
        return;
    }
    float step = kSpeed * dt;
    float x = figure->localPosition.x + (isLeft ? -step : step);
    if (std::fabs(x) >= kEdge) {
        bool wasLeft = isLeft;
        isLeft = !isLeft;
        // The art faces left at scale 1.
        figure->scale.x = isLeft ? 1.f : -1.f;
        // Clamped so that an overshoot is not kept: from 384.5, a step of 1 ends at 385, where the
        // figure turns and waits.
        x = wasLeft ? -kEdge : kEdge;
        stopTime = kPause;
    }
    figure->localPosition = {x, figure->localPosition.y};
}
