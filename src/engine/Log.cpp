/*
 * Sends each log line to stderr, to an optional file and to every live LogCapture. The targets
 * filter separately: quiet silences stderr alone, the debug switch governs debug lines on stderr
 * and in the file, and captures receive everything. The file, the list of captures and the stage
 * clock each have their own mutex, so threads may log at the same time.
 */
#include "engine/Log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace eng {
namespace {
// Taken before a capture's own mutex when both are needed; keep that order, or two threads could
// block each other.
std::mutex gCapturesMutex;
// Not owned: a capture adds itself when constructed and removes itself when destroyed.
std::vector<LogCapture*> gCaptures;
std::atomic<bool> gQuiet{false};
std::mutex gFileMutex;
std::FILE* gFile = nullptr;
// Starts on only if the variable is exactly "debug"; SetDebug can change it later.
std::atomic<bool> gDebug{[] {
    const char* v = std::getenv("PINTU_LOG");
    return v && std::string_view(v) == "debug";
}()};
using StageClock = std::chrono::steady_clock;
// Set while the program is loaded, before main: start-up stages count from here.
const StageClock::time_point gLoaded = StageClock::now();
// Must stay below gLoaded, because globals in one file are initialised in order.
StageClock::time_point gLastStage = gLoaded;
std::mutex gStageMutex;
}  // namespace

bool Log::OpenFile(const std::string& path) {
    namespace fs = std::filesystem;
    CloseFile();
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // One earlier log is kept: game.log becomes game.log.1, replacing the previous one. Failures
    // here and in creating the folder land in ec and are passed over; only a failed open counts.
    if (fs::exists(p, ec)) fs::rename(p, p.string() + ".1", ec);
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        // Reported before gFileMutex is taken, since Write locks that mutex too and it is not
        // recursive.
        Error("log: cannot write " + path + "; lines go to stderr only");
        return false;
    }
    std::lock_guard lock(gFileMutex);
    gFile = f;
    return true;
}

void Log::CloseFile() {
    std::lock_guard lock(gFileMutex);
    if (gFile) std::fclose(gFile);
    // Null marks the file as off, so closing twice is harmless.
    gFile = nullptr;
}

// A variable that is set but empty counts as unset. Without either one the result is
// ./.local/state/pintu, relative to the working directory.
std::string Log::DefaultFolder() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/pintu";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/pintu";
}

void Log::Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Log::Error(std::string_view line) {
    Write(LogLevel::Error, line);
}
void Log::Debug(std::string_view line) {
    Write(LogLevel::Debug, line);
}
void Log::SetQuiet(bool quiet) {
    gQuiet = quiet;
}
void Log::SetDebug(bool on) {
    gDebug = on;
}
bool Log::DebugOn() {
    return gDebug;
}

// Measures from the previous call and from program load: stages ending at 12 ms and 30 ms log the
// second as took 18.0, 30.0 since start. The mark moves on even when debug lines are hidden, so
// switching them on later does not lump stages together.
void Log::Stage(std::string_view stage) {
    auto now = StageClock::now();
    double took, since;
    {
        std::lock_guard lock(gStageMutex);
        took = std::chrono::duration<double, std::milli>(now - gLastStage).count();
        since = std::chrono::duration<double, std::milli>(now - gLoaded).count();
        gLastStage = now;
    }
    // Processor time of every thread since exec, the program's loading included: what start-up
    // costs a busy phone, which waiting does not show.
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    double processor = cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6;
    char buf[96];
    std::snprintf(buf, sizeof buf, " took %.1f ms (%.1f ms since start, %.1f ms processor)", took, since,
                  processor);
    Debug("start-up: " + std::string(stage) + buf);
}

void Log::Write(LogLevel level, std::string_view line) {
    if (!gQuiet && (level != LogLevel::Debug || gDebug)) {
        // The explicit length is needed because a string_view need not end in a null character.
        std::fprintf(stderr, "%s %.*s\n",
                     level == LogLevel::Error  ? "[E]"
                     : level == LogLevel::Info ? "[I]"
                                               : "[D]",
                     static_cast<int>(line.size()), line.data());
    }
    {
        std::lock_guard lock(gFileMutex);
        if (gFile && (level != LogLevel::Debug || gDebug)) {
            std::fprintf(gFile, "%s %.*s\n",
                         level == LogLevel::Error  ? "[E]"
                         : level == LogLevel::Info ? "[I]"
                                                   : "[D]",
                         static_cast<int>(line.size()), line.data());
            // Flushed line by line, so what was logged before a crash has already left the
            // process's buffer.
            std::fflush(gFile);
        }
    }
    // Held for the whole loop, so a capture being destroyed on another thread waits in its
    // destructor until no line is being added to it.
    std::lock_guard lock(gCapturesMutex);
    for (LogCapture* c : gCaptures) {
        std::lock_guard l2(c->_mutex);
        c->_lines.push_back({level, std::string(line)});
    }
}

LogCapture::LogCapture() {
    std::lock_guard lock(gCapturesMutex);
    gCaptures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(gCapturesMutex);
    gCaptures.erase(std::remove(gCaptures.begin(), gCaptures.end(), this), gCaptures.end());
}

// Returns a copy made under the lock, so the caller can walk it while other threads keep logging.
std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard l(_mutex);
    return _lines;
}

std::vector<std::string> LogCapture::errors() const {
    std::lock_guard l(_mutex);
    std::vector<std::string> out;
    for (auto& ln : _lines)
        if (ln.level == LogLevel::Error) out.push_back(ln.text);
    return out;
}

std::vector<std::string> LogCapture::infos() const {
    std::lock_guard l(_mutex);
    std::vector<std::string> out;
    for (auto& ln : _lines)
        if (ln.level == LogLevel::Info) out.push_back(ln.text);
    return out;
}

bool LogCapture::contains(std::string_view fragment) const {
    std::lock_guard l(_mutex);
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const Line& ln) { return ln.text.find(fragment) != std::string::npos; });
}

// The level and the fragment must match on the same line; an info line with the text does not
// count.
bool LogCapture::hasError(std::string_view fragment) const {
    std::lock_guard l(_mutex);
    return std::any_of(_lines.begin(), _lines.end(), [&](const Line& ln) {
        return ln.level == LogLevel::Error && ln.text.find(fragment) != std::string::npos;
    });
}

// The capture stays registered and goes on collecting, which lets a test check one step at a time.
void LogCapture::clear() {
    std::lock_guard l(_mutex);
    _lines.clear();
}

}  // namespace eng
