#pragma once
// The wait after a paid rewarded video during which no new one may start. The save store runs the
// clock (it counts down with the energy clock); the bridge asks it before each request and starts
// it when a video pays out.
class AdCooldown {
  public:
    // Seconds left; only a value above 0 means the cooldown is running.
    virtual float ADCDTimes() const = 0;
    // Starts the wait again from the "ADCD" setting.
    virtual void ResetADCDTime() = 0;

  protected:
    ~AdCooldown() = default;
};
