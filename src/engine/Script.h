#pragma once
// Play scripts (--script): one command a line, "#" comments, run by the frame loop.
//   wait S · frames N · tap NAME[#K] · drag A[#K] B[#K] [S] · host ARGS… · clock +S | +Nd | "date"
//   dump FILE · shot FILE · until NAME [S] · quit
// until runs frames, each lasting at least its time step of wall time, until a node of that name
// is shown; exit code 3 when S seconds of wall time (default 10) pass first.
// A node that is not shown stops the run with exit code 3 and names the line; a script that does
// not parse is refused before it runs (exit code 2); a failed host, dump or shot command stops the
// run with exit code 4.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Script {
  public:
    using HostHandler = std::function<bool(const std::vector<std::string>& args, std::string& error)>;
    // The host layer answers "host …" lines (args without the word "host").
    static void SetHostHandler(HostHandler handler);

    static bool Load(const std::string& path, std::string* error = nullptr);
    static bool LoadText(const std::string& text, const std::string& name, std::string* error = nullptr);
    // A script is loaded and has not ended.
    static bool Running();
    // Runs commands until one needs frames (the frame's input step calls this).
    static void Tick(float dt);
    static void Reset();

    // Splits a line into words; "double quotes" keep spaces.
    static std::vector<std::string> Split(const std::string& line);
};

}  // namespace eng
