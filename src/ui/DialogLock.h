#pragma once
// Keeps a dialog's closing buttons locked for the "delayTime" setting after it opens.
class DialogLock {
  public:
    float delayTime = 0;

    // Starts the lock; true when it is already over (a delay of 0 or less unlocks at once, or the
    // dialog could never be closed).
    bool start(float seconds);
    // One frame while the dialog is shown; true on the one frame the lock ends.
    bool tick(float dt);
    bool locked() const { return _armed; }

  private:
    bool _armed = false;
};
