#pragma once
// Hooks the presentation layer into the current App's frame: scene switches, the play script,
// window events and the pointer at the start of the frame; audio; drawing at its end. Call it
// once after App::Get() (or App::Reset() in tests); calling it again does nothing.
namespace eng {

class Engine {
  public:
    static void Install();
};

}  // namespace eng
