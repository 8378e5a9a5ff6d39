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
    // seconds without one), windowed at 60 frames a second until the window closes or quit.
    // Returns the exit code.
    static int Run(const AppOptions& options);
};

}  // namespace eng
