#pragma once
// The frame loop. Each frame: input events (and work posted from other threads, and HTTP
// completions), then Update of every active behaviour in creation order, then timers and routines,
// then tweens, then drawing; nodes destroyed during the frame are freed at its end.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Node.h"

namespace eng {

class Tweens;

// The game's command line (the README's "Command line").
struct AppOptions {
    std::string dataDir;
    std::string assets;      // empty: found by Resources::FindRoot
    std::string settings;    // default: <assets>/settings.json
    std::string hostConfig;  // default: <assets>/host.json
    bool headless = false;
    float fixedDt = 1.0f / 60.0f;
    std::optional<DateTime> clock;
    std::optional<uint64_t> seed;
    std::string script;
    std::vector<std::pair<std::string, std::string>> extra;  // --KEY VALUE build-setting overrides
};

// What a command line asks for: a run with options, or an answer at once (--help, --version, or a
// refusal of one line, exit code 2).
struct CommandLine {
    std::optional<AppOptions> options;
    int exitCode = 0;
    std::string output;  // the help or version text, for stdout
    std::string error;   // what was wrong, one line, for stderr
};
// buildSettings: the keys a --KEY VALUE may set; any other unknown option is refused.
CommandLine ReadCommandLine(int argc, char** argv, const std::vector<std::string>& buildSettings = {});
// The same, for callers that only run: nullopt and *error when the line does not ask for a run.
std::optional<AppOptions> ParseCommandLine(int argc, char** argv, std::string* error,
                                           const std::vector<std::string>& buildSettings = {});
// Fills the settings and host-config paths left empty from the asset folder.
void ApplyAssetDefaults(AppOptions& options);

class App {
  public:
    static constexpr float kCanvasWidth = 750;
    static constexpr float kCanvasHeight = 1334;

    static App& Get();
    // Frees the whole scene and every timer, routine and tween (tests start from a clean App).
    static void Reset();

    // The canvas root (750 x 1334, centre at the origin).
    Node* Root() { return _root.get(); }

    // One frame of dt seconds of game time (clamped to maxDeltaTime).
    void Step(float dt);
    // Runs frames until quit is requested or the predicate (if any) says stop.
    void RunFrames(int count, float dt);

    float time() const { return _time; }
    float deltaTime() const { return _dt; }
    uint64_t frameCount() const { return _frame; }
    float maxDeltaTime = 0.1f;
    int targetFrameRate = 60;
    bool multiTouch = false;
    // Set once the presentation layer (pointer, scenes, scripts, audio, drawing) has hooked in.
    bool presentationInstalled = false;

    using Hook = std::function<void(float dt)>;
    void AddInputHook(Hook h) { _inputHooks.push_back(std::move(h)); }
    void AddDrawHook(Hook h) { _drawHooks.push_back(std::move(h)); }
    void ClearHooks();

    // Thread-safe: fn runs on the main thread at the start of the next frame.
    void Post(std::function<void()> fn);

    // One-shot call at the very end of the frame being stepped (of the next one, between frames),
    // after it was drawn: work the frame on screen does not need waits for it.
    void AtFrameEnd(std::function<void()> fn) { _atFrameEnd.push_back(std::move(fn)); }

    // One-shot call after delay seconds of game time; owner (optional) cancels it when destroyed.
    uint64_t After(float delay, std::function<void()> fn, Behaviour* owner = nullptr);
    void Cancel(uint64_t timerId);

    Tweens& tweens() { return *_tweens; }

    // Game time until the frame loop has work due of its own: 0 with posted work, a running tween
    // or a routine that wants the next frame; else the next timer or routine wait (a large number
    // with none). A window that has nothing due and nothing changing sleeps until then.
    double SecondsUntilDue();

    void RequestQuit(int code = 0) {
        _quit = true;
        _exitCode = code;
    }
    bool quitRequested() const { return _quit; }
    int exitCode() const { return _exitCode; }

    // Frees nodes marked for destruction (the frame does this at its end).
    void FlushDestroyed();

    // Behaviour bookkeeping (called by Behaviour and Node).
    uint64_t RegisterBehaviour(Behaviour* b);
    void UnregisterBehaviour(Behaviour* b);
    void MarkPendingDestroy() { _pendingDestroy = true; }
    size_t behaviourCount() const { return _liveBehaviours; }

    App();
    ~App();

  private:
    struct TimerEntry {
        uint64_t id;
        float left;
        std::function<void()> fn;
        Behaviour* owner;
        bool cancelled = false;
    };
    void RunUpdates(float dt);
    void RunTimers(float dt);
    void RunRoutines(float dt);

    std::unique_ptr<Node> _root;
    std::vector<Behaviour*> _behaviours;
    size_t _liveBehaviours = 0;
    uint64_t _nextOrder = 1;
    std::vector<Hook> _inputHooks, _drawHooks;
    std::mutex _postMutex;
    std::vector<std::function<void()>> _posted;
    std::vector<TimerEntry> _timers;
    std::vector<std::function<void()>> _atFrameEnd;
    uint64_t _nextTimer = 1;
    std::unique_ptr<Tweens> _tweens;
    float _time = 0, _dt = 0;
    uint64_t _frame = 0;
    bool _pendingDestroy = false;
    bool _quit = false;
    int _exitCode = 0;
    bool _inStep = false;
};

}  // namespace eng
