#pragma once
// The win-a-phone screen's moving parts as plain numbers: the turntable's stepping highlight and the
// marquee's climb. No drawing; the view plays what these say.
#include <vector>

class WinPhoneMotion {
  public:
    static constexpr int kCells = 8;
    static constexpr float kFirstStep = 0.1f;  // seconds per cell on the first lap
    static constexpr float kEndHold = 0.8f;    // the end cell stays lit this long before the dialog
    static constexpr float kLineHeight = 30.5f;

    // One highlight: the cell lit and how long it stays lit before the next step.
    struct Step {
        int cell = 0;
        float seconds = 0;
    };
    // A full lap at 0.1 s a cell, then a second lap from cell 0 slowing by 0.1 / endIndex a step,
    // ending on endIndex held for 0.8 s. An end outside the wheel gives no steps.
    static std::vector<Step> WheelSteps(int endIndex);

    // The marquee's distance after one frame: it climbs speed units a second through its lines'
    // whole height and starts over from 0.
    static float MarqueeStep(float currentDis, float dt, float speed, int lines);
};
