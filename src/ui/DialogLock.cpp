/*
 * Counts a delay down by frame time: start arms the lock, tick releases it once.
 */
#include "ui/DialogLock.h"

bool DialogLock::start(float seconds) {
    delayTime = seconds;
    _armed = seconds > 0;
    return !_armed;
}

bool DialogLock::tick(float dt) {
    if (!_armed) return false;
    delayTime -= dt;
    if (delayTime > 0) return false;
    _armed = false;
    return true;
}
