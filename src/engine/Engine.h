#pragma once
// Hooks the presentation layer into the current App's frame: scene switches, the play script,
// window events and the pointer at the start of the frame; audio; drawing at its end. Install
// once after App::Get() (or App::Reset() in tests); calling it again does nothing.
namespace eng {

struct AppOptions;

class Engine {
  public:
    static void Install();
    // Runs the frame loop: headless with the fixed time step until the script ends (a couple of
    // seconds without one), windowed until the window closes or quit: at up to 60 frames a second
    // while anything changes or is due, and asleep between events otherwise (a still screen is
    // stepped every maxDeltaTime and not drawn again).
    // Returns the exit code.
    static int Run(const AppOptions& options);
};

}  // namespace eng
