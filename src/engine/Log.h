#pragma once
// Engine log: information and error lines to stderr. Tests install a capture to read them back.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Error, Debug };

class Log {
  public:
    static void Info(std::string_view line);
    static void Error(std::string_view line);
    // Shown on stderr only when debug lines are on (PINTU_LOG=debug in the environment, or
    // SetDebug); captures receive them always.
    static void Debug(std::string_view line);
    static void Write(LogLevel level, std::string_view line);
    static void SetDebug(bool on);
    static bool DebugOn();
    // Start-up measured stage by stage: "start-up: <stage> took N ms (M ms since start, P ms
    // processor)" at the debug level, timed from the last stage (the first from when the program
    // was loaded); P is the processor time of all the program's threads since exec.
    static void Stage(std::string_view stage);
    // Silences stderr output (captures still receive lines); used by noisy tests and benchmarks.
    static void SetQuiet(bool quiet);
    // Also writes every line to this file, the previous run's file kept as <path>.1; false (and
    // a line on stderr) when it cannot be opened. The game keeps running either way.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // $XDG_STATE_HOME/pintu (~/.local/state/pintu), where a run's log goes by default.
    static std::string DefaultFolder();
};

// Collects every line logged while it is alive (nested captures all receive the lines).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> lines() const;
    std::vector<std::string> errors() const;
    std::vector<std::string> infos() const;
    // True when some line of the level contains the fragment.
    bool contains(std::string_view fragment) const;
    bool hasError(std::string_view fragment) const;
    void clear();

  private:
    friend class Log;
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
};

}  // namespace eng
