/*
 * Parses a play script into checked commands and runs them a frame at a time. LoadText splits each
 * line and refuses the script at the first bad one; Tick then calls Execute until a command needs
 * frames. What such a command still needs (time, frames, a gesture or a node to appear) stays in
 * the shared ScriptState, and later Ticks finish it before taking the next command. Failures while
 * running go through Stop, which ends the script and asks the app to quit with an exit code.
 */
#include "engine/Script.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Display.h"
#include "engine/GridLayout.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneDump.h"

namespace eng {
namespace {

// The line number serves error messages. Stored commands have at least one word, since LoadText
// skips empty lines, so words[0] can be read freely.
struct Command {
    int line = 0;
    std::vector<std::string> words;
};

// The input the next Tick must inject. A tap goes from TapUp to None; a drag goes from DragMove
// through DragUp to None.
enum class Gesture { None, TapUp, DragMove, DragUp };

struct ScriptState {
    std::string name;
    std::vector<Command> commands;
    // Index of the next command to run; the one in progress is at next - 1.
    size_t next = 0;
    bool loaded = false;
    bool done = true;
    Script::HostHandler host;
    // What the current command still needs.
    double waitLeft = 0;
    int framesLeft = 0;
    Gesture gesture = Gesture::None;
    Vec2 from, to;
    double dragTime = 0, dragElapsed = 0;
    // until NAME [S]: the node waited for, the wall-clock deadline, and when the last frame began.
    std::string untilName;
    double untilSeconds = 0;
    bool untilActive = false;
    std::chrono::steady_clock::time_point untilDeadline, lastFrame;
};

ScriptState& S() {
    static ScriptState s;
    return s;
}

// The whole string must be a finite number: "0.5s", "inf" and an empty string are refused.
std::optional<double> Number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (!end || *end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A whole count that fits an int (frames N, the K of NAME#K).
std::optional<int> Count(const std::string& s) {
    auto v = Number(s);
    // The range is tested before the cast, as converting a double that does not fit an int is
    // undefined. "3" passes, "2.5" does not.
    if (!v || *v < 0 || *v > std::numeric_limits<int>::max() || *v != std::floor(*v)) return std::nullopt;
    return static_cast<int>(*v);
}

std::string Where(const Command& c) {
    return "script " + S().name + " line " + std::to_string(c.line);
}

void Stop(int code, const std::string& message) {
    Log::Error(message);
    S().done = true;
    App::Get().RequestQuit(code);
}

// NAME or NAME#K: the K-th shown node of that name, depth-first.
Node* FindShown(const std::string& spec) {
    std::string name = spec;
    int k = 0;
    // K counts from 0, so "cell#2" is the third shown "cell". Without digits after the last "#",
    // as in "cell#" or "a#b", the whole text is the name.
    size_t hash = spec.rfind('#');
    if (hash != std::string::npos && hash + 1 < spec.size() &&
        spec.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
        auto index = Count(spec.substr(hash + 1));
        if (!index) return nullptr;  // no node has that many namesakes
        name = spec.substr(0, hash);
        k = *index;
    }
    Node* found = nullptr;
    int seen = 0;
    App::Get().Root()->Traverse([&](Node* n) {
        // The traversal is not cut short after a match; testing found first keeps later nodes from
        // replacing it.
        if (found || n->name != name || n->destroyed() || !n->activeInHierarchy()) return;
        if (seen++ == k) found = n;
    });
    return found;
}

std::optional<Vec2> CentreOf(const Command& c, const std::string& spec) {
    // Grid cells are placed first, so the centre is where the node will be drawn and not a stale
    // position.
    GridLayout::ApplyAll(App::Get().Root());
    Node* n = FindShown(spec);
    if (!n) {
        Stop(3, Where(c) + ": no shown node " + spec);
        return std::nullopt;
    }
    return Input::WorldToDesign(n->WorldRect().center);
}

// Returns an empty string for a valid command. Execute dereferences Number, Count and ParseExact
// results without testing them, so each format it relies on must be checked here. Node names can
// only be looked up when the command runs.
std::string Check(const Command& c) {
    const auto& w = c.words;
    const std::string& op = w[0];
    auto argc = w.size() - 1;
    if (op == "wait") {
        if (argc != 1 || !Number(w[1]) || *Number(w[1]) < 0) return "wait wants seconds";
    } else if (op == "frames") {
        if (argc != 1 || !Count(w[1])) return "frames wants a count";
    } else if (op == "tap") {
        if (argc != 1) return "tap wants one node name";
    } else if (op == "drag") {
        if (argc < 2 || argc > 3) return "drag wants two node names and optional seconds";
        if (argc == 3 && (!Number(w[3]) || *Number(w[3]) < 0)) return "drag time must be seconds";
    } else if (op == "host") {
        if (argc < 1) return "host wants arguments";
    } else if (op == "clock") {
        if (argc != 1) return "clock wants +S, +Nd or \"yyyy-MM-dd HH:mm:ss\"";
        const std::string& a = w[1];
        if (a.size() > 1 && a[0] == '+') {
            std::string v = a.substr(1);
            // "+2d" leaves "2". For "+d" nothing is left, which Number refuses.
            if (v.back() == 'd') v.pop_back();
            if (!Number(v)) return "clock wants +S or +Nd";
        } else if (!DateTime::ParseExact(a, "yyyy-MM-dd HH:mm:ss")) {
            return "clock wants \"yyyy-MM-dd HH:mm:ss\"";
        }
    } else if (op == "dump" || op == "shot") {
        if (argc != 1) return op + " wants a file";
    } else if (op == "until") {
        if (argc < 1 || argc > 2) return "until wants a node name and optional seconds";
        if (argc == 2 && (!Number(w[2]) || *Number(w[2]) <= 0)) return "until time must be seconds";
    } else if (op == "quit") {
        if (argc != 0) return "quit takes nothing";
    } else {
        return "unknown command " + op;
    }
    return "";
}

// Runs one command; false when it needs the frame (waits and gestures) or stopped the run.
bool Execute(const Command& c, float dt) {
    auto& s = S();
    const auto& w = c.words;
    const std::string& op = w[0];
    if (op == "wait") {
        s.waitLeft = *Number(w[1]);
        return false;
    }
    if (op == "frames") {
        s.framesLeft = *Count(w[1]);
        return false;
    }
    if (op == "tap") {
        auto p = CentreOf(c, w[1]);
        if (!p) return false;
        Input::Inject(PointerAction::Down, *p);
        // The press goes out in this frame and the release in the next Tick, at the same point
        // even if the node moves meanwhile.
        s.to = *p;
        s.gesture = Gesture::TapUp;
        return false;
    }
    if (op == "drag") {
        auto a = CentreOf(c, w[1]);
        if (!a) return false;
        // Both ends are found before the press, so a missing target does not leave the pointer
        // held down.
        auto b = CentreOf(c, w[2]);
        if (!b) return false;
        Input::Inject(PointerAction::Down, *a);
        s.from = *a;
        s.to = *b;
        s.dragTime = w.size() > 3 ? *Number(w[3]) : 0.2;
        s.dragElapsed = 0;
        s.gesture = Gesture::DragMove;
        return false;
    }
    if (op == "host") {
        std::vector<std::string> args(w.begin() + 1, w.end());
        std::string error;
        if (!s.host)
            error = "no host layer to answer it";
        else if (!s.host(args, error) && error.empty())
            error = "the host refused it";
        if (!error.empty()) {
            Stop(4, Where(c) + ": host: " + error);
            return false;
        }
        return true;
    }
    if (op == "clock") {
        const std::string& a = w[1];
        if (a[0] == '+') {
            std::string v = a.substr(1);
            bool days = v.back() == 'd';
            if (days) v.pop_back();
            // "+2d" gives 2 * 86400 = 172800 seconds.
            double seconds = *Number(v) * (days ? 86400.0 : 1.0);
            // Ticks past the year 9999 (or before year 1) are no date, and far enough out they
            // overflow the tick count.
            double target = static_cast<double>(Clock::Now().Ticks()) + seconds * DateTime::kTicksPerSecond;
            double last = static_cast<double>(DateTime::FromParts(9999, 12, 31, 23, 59, 59).Ticks());
            if (!(target >= 0 && target <= last)) {
                Stop(4, Where(c) + ": clock " + a + " would leave the calendar");
                return false;
            }
            // A clock that is not fixed is first set to its present reading, and the advance is
            // made from there.
            if (!Clock::IsFixed()) Clock::Set(Clock::Now());
            Clock::Advance(seconds);
        } else {
            Clock::Set(*DateTime::ParseExact(a, "yyyy-MM-dd HH:mm:ss"));
        }
        return true;
    }
    if (op == "dump" || op == "shot") {
        std::string error;
        bool ok = op == "dump" ? SceneDump::Write(w[1], &error) : Display::SaveShot(w[1], &error);
        if (!ok) {
            Stop(4, Where(c) + ": " + error);
            return false;
        }
        return true;
    }
    if (op == "until") {
        // A node that is already shown costs no frame; the next command runs in the same Tick.
        if (FindShown(w[1])) return true;
        s.untilName = w[1];
        s.untilSeconds = w.size() > 2 ? *Number(w[2]) : 10.0;
        s.lastFrame = std::chrono::steady_clock::now();
        s.untilDeadline = s.lastFrame + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                            std::chrono::duration<double>(s.untilSeconds));
        s.untilActive = true;
        return false;
    }
    if (op == "quit") {
        // Marks the script as ended too, so commands after quit do not run.
        s.done = true;
        App::Get().RequestQuit(0);
        return false;
    }
    return true;
}

}  // namespace

void Script::SetHostHandler(HostHandler handler) {
    S().host = std::move(handler);
}

// Quotes only switch splitting off and on, so shots/"a 1".png is the single word shots/a 1.png. An
// unclosed quote runs to the end of the line. A carriage return separates words, which lets CRLF
// files through.
std::vector<std::string> Script::Split(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    // any records that a word has begun, so that "" yields an empty word while a run of spaces
    // yields none.
    bool quoted = false, any = false;
    for (char ch : line) {
        if (ch == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (ch == ' ' || ch == '\t' || ch == '\r')) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += ch;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

bool Script::Load(const std::string& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::string m = "script " + path + " cannot be read";
        Log::Error(m);
        if (error) *error = m;
        return false;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    return LoadText(ss.str(), path, error);
}

bool Script::LoadText(const std::string& text, const std::string& name, std::string* error) {
    HostHandler host = S().host;
    Reset();
    auto& s = S();
    s.host = std::move(host);
    s.name = name;
    // Some editors start a UTF-8 file with a byte-order mark; it is not part of the first command.
    std::istringstream in(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so messages give the line number of the file.
        ++number;
        std::string body = line;
        // A "#" starts a comment unless it is part of a word (tap cell#3).
        // A "#" inside double quotes is part of the word ("shots/a #1.png").
        bool quoted = false;
        // In "tap cell#3 # third" the first "#" follows a letter and stays; the second follows a
        // space, and the line is cut there.
        for (size_t i = 0; i < body.size(); ++i) {
            if (body[i] == '"') quoted = !quoted;
            if (!quoted && body[i] == '#' && (i == 0 || body[i - 1] == ' ' || body[i - 1] == '\t')) {
                body.resize(i);
                break;
            }
        }
        Command c{number, Split(body)};
        if (c.words.empty()) continue;
        std::string problem = Check(c);
        if (!problem.empty()) {
            // Composed before Reset, which clears the script name that Where reads. After the
            // reset nothing is loaded, so Running is false and no earlier command can run.
            std::string m = Where(c) + ": " + problem;
            Log::Error(m);
            if (error) *error = m;
            Reset();
            S().host = s.host;
            return false;
        }
        s.commands.push_back(std::move(c));
    }
    s.loaded = true;
    s.done = false;
    return true;
}

bool Script::Running() {
    return S().loaded && !S().done;
}

// Called once a frame. An unfinished gesture, frame count, until or wait is served first, in that
// order; new commands start only when none of them holds the frame.
void Script::Tick(float dt) {
    auto& s = S();
    if (!Running()) return;
    // Continue what the previous command started; the frame about to run counts towards it.
    switch (s.gesture) {
        case Gesture::TapUp:
            Input::Inject(PointerAction::Up, s.to);
            s.gesture = Gesture::None;
            return;
        case Gesture::DragMove: {
            s.dragElapsed += dt;
            // A drag of 0.2 s at steps of 0.1 s moves to the halfway point, then to the end, and
            // releases in the Tick after that. A time of 0 jumps straight to the end, avoiding a
            // division by zero.
            double t = s.dragTime > 0 ? std::min(1.0, s.dragElapsed / s.dragTime) : 1.0;
            Input::Inject(PointerAction::Move, Vec2::Lerp(s.from, s.to, static_cast<float>(t)));
            if (t >= 1.0) s.gesture = Gesture::DragUp;
            return;
        }
        case Gesture::DragUp:
            Input::Inject(PointerAction::Up, s.to);
            s.gesture = Gesture::None;
            return;
        case Gesture::None:
            break;
    }
    // The Tick that ran "frames 3" already counted it down to 2, so two more Ticks return here and
    // the fourth goes on.
    if (s.framesLeft > 0) {
        --s.framesLeft;
        return;
    }
    if (s.untilActive) {
        // The wait is on the network, which keeps wall time: a frame lasts at least its step, so
        // time-outs counted in frames run as long as they would in play.
        using clock = std::chrono::steady_clock;
        auto due =
            s.lastFrame + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(dt));
        // With a step of 20 ms, a frame that took 5 ms sleeps for the other 15; a slower one does
        // not sleep.
        if (clock::now() < due) std::this_thread::sleep_until(due);
        s.lastFrame = clock::now();
        // The node is looked for before the deadline is tested, so one that appears in the last
        // frame still counts.
        if (!FindShown(s.untilName)) {
            if (s.lastFrame >= s.untilDeadline) {
                s.untilActive = false;
                // next was already moved past the until command when it started.
                const Command& c = s.commands[s.next - 1];
                std::ostringstream secs;
                // A stream prints 10 where std::to_string would print 10.000000.
                secs << s.untilSeconds;
                Stop(3, Where(c) + ": no shown node " + s.untilName + " after " + secs.str() + " s");
            }
            return;
        }
        s.untilActive = false;
    }
    // The tolerance absorbs rounding. The float nearest 0.02 is slightly smaller, so "wait 1"
    // still has about 2e-8 left after 50 such steps; compared with 0, it would cost an extra
    // frame.
    if (s.waitLeft > 1e-6) {
        s.waitLeft -= dt;
        return;
    }
    s.waitLeft = 0;
    while (!s.done && s.next < s.commands.size()) {
        const Command& c = s.commands[s.next++];
        bool more = Execute(c, dt);
        // Stop or quit ended the script inside Execute.
        if (s.done) return;
        if (!more) {
            // Waits count this frame as their first.
            if (s.waitLeft > 1e-6) s.waitLeft -= dt;
            if (s.framesLeft > 0) --s.framesLeft;
            // "wait 0" and "frames 0" leave nothing outstanding, so the loop goes on to the next
            // command in this Tick.
            if (s.waitLeft > 1e-6 || s.framesLeft > 0 || s.gesture != Gesture::None || s.untilActive) return;
            s.waitLeft = 0;
        }
    }
    // Running out of commands ends the script without asking the app to quit.
    if (s.next >= s.commands.size()) s.done = true;
}

// The host handler survives, since it is set through SetHostHandler and does not belong to any one
// script.
void Script::Reset() {
    HostHandler keep = S().host;
    S() = ScriptState{};
    S().host = std::move(keep);
}

}  // namespace eng
