// The game's command line, read with CLI11. Unknown options are taken out before CLI11 sees them:
// a --KEY VALUE whose KEY is a build setting is an override, anything else is refused, so that a
// mistyped option never starts the game with the option silently dropped.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "engine/App.h"

#ifndef PINTU_VERSION
// Used when the build defines no version of its own; --version then prints "pintu 0".
#define PINTU_VERSION "0"
#endif

namespace eng {
namespace {

// What CLI11 fills in. Numbers and times are kept as text, so ReadCommandLine can check them
// itself and name the offending text in its message. An empty string means the option was not
// given.
struct Raw {
    std::string dataDir, assets, settings, hostConfig, fixedDt, clock, seed, script;
    bool headless = false;
};

// Puts the separator before each word except the first, so "a" and "b" give "a, b" and an empty
// list gives an empty string.
std::string Join(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

// Binds the options to the fields of raw by reference, so raw must live until the parse is done.
// The same registrations are what ReadCommandLine looks names up in, so an option added here is
// recognised there without a second list.
void Describe(CLI::App& cli, Raw& raw, const std::vector<std::string>& buildSettings) {
    cli.set_help_flag("-h,--help", "Show this help and exit");
    cli.set_version_flag("--version", std::string("pintu ") + PINTU_VERSION, "Show the version and exit");
    cli.add_option("--data-dir", raw.dataDir,
                   "Folder of the player's data (prefs.sqlite3, events.jsonl, pintu.log); "
                   "default $XDG_DATA_HOME/pintu")
        ->type_name("DIR");
    cli.add_option("--assets", raw.assets,
                   "Folder of the game's assets; default: found beside the program, in its "
                   "share/pintu, or ./assets")
        ->type_name("DIR");
    cli.add_option("--settings", raw.settings, "Build settings file (JSON); default <assets>/settings.json")
        ->type_name("FILE");
    cli.add_option("--host-config", raw.hostConfig,
                   "Answers of the desktop host (JSON); default <assets>/host.json")
        ->type_name("FILE");
    cli.add_flag("--headless", raw.headless, "Run without a window or sound, with a fixed time step");
    cli.add_option("--fixed-dt", raw.fixedDt, "Time step of a headless frame, 0.0001 to 1; default 1/60")
        ->type_name("SECONDS");
    cli.add_option("--clock", raw.clock, "Start the wall clock at this local time")
        ->type_name("\"yyyy-MM-dd HH:mm:ss\"");
    cli.add_option("--seed", raw.seed, "Fix every random source (deals, draws, record numbers)")
        ->type_name("N");
    cli.add_option("--script", raw.script, "Play this script (one command a line) and exit with its code")
        ->type_name("FILE");
    std::string footer = "Any other --KEY VALUE sets the build setting KEY of the settings file";
    if (!buildSettings.empty()) footer += " (" + Join(buildSettings) + ")";
    cli.footer(footer +
               ".\nExit codes: 0 done, 1 cannot start, 2 refused command line or script, 3 a "
               "script's node not shown, 4 a script's command failed.");
}

// CLI11 expects at most 0 values for a flag, so --headless, --help and --version give false and
// the options with a type name give true.
bool TakesValue(const CLI::Option* o) {
    return o->get_expected_max() != 0;
}

}  // namespace

// Sorts the arguments into those CLI11 knows and the build setting overrides, lets CLI11 parse the
// first kind, then checks the texts it stored. The result has options only when all of that
// succeeded; help and version leave just output, and a refusal leaves error with exit code 2.
CommandLine ReadCommandLine(int argc, char** argv, const std::vector<std::string>& buildSettings) {
    CommandLine result;
    auto refuse = [&](std::string message) {
        result.exitCode = 2;
        result.error = std::move(message);
        return result;
    };
    Raw raw;
    CLI::App cli{"pintu (拼图): the picture-swap puzzle.", "pintu"};
    Describe(cli, raw, buildSettings);

    AppOptions o;
    // What CLI11 will see, in the original order. Its parse skips the first entry as the program's
    // name, so one is put there even when argc is 0.
    std::vector<char*> known{argc > 0 ? argv[0] : const_cast<char*>("pintu")};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Anything not starting with "--" is refused, and so is a bare "--"; -h is the one short
        // option let through. Values never reach this test, because nextValue has already stepped
        // over them.
        if (a.rfind("--", 0) != 0 || a.size() == 2) {
            if (a == "-h") {
                known.push_back(argv[i]);
                continue;
            }
            return refuse((a.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + a);
        }
        size_t eq = a.find('=');
        // For --seed=5 the '=' is at 6, so the name is the 4 characters from 2, "seed".
        std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        bool inlineValue = eq != std::string::npos;
        // The value that follows, unless it is missing or the next option.
        auto nextValue = [&]() -> const char* {
            // Only a leading "--" marks the next option, so a value such as -5 is still taken.
            // Taking a value moves i on, which keeps the loop from reading it as an argument of
            // its own.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0) return nullptr;
            return argv[++i];
        };
        // Options are looked up before build setting names, so a build setting with the same name
        // as an option cannot be overridden from here.
        if (const CLI::Option* opt = cli.get_option_no_throw("--" + name)) {
            known.push_back(argv[i]);
            if (!TakesValue(opt) || inlineValue) {
                // With nothing after the '=', the text ends right behind it: --seed= has 7
                // characters and its '=' at 6.
                if (inlineValue && a.size() == eq + 1) return refuse("--" + name + " needs a value");
                continue;
            }
            const char* v = nextValue();
            if (!v || !*v) return refuse("--" + name + " needs a value");
            known.push_back(const_cast<char*>(v));
            continue;
        }
        if (std::find(buildSettings.begin(), buildSettings.end(), name) == buildSettings.end())
            return refuse("unknown option --" + name + " (neither an option nor a build setting)");
        // Unlike an option, a build setting may be set to an empty text: --KEY= passes here, and
        // an empty argument passes the null check below.
        if (inlineValue) {
            o.extra.emplace_back(name, a.substr(eq + 1));
            continue;
        }
        const char* v = nextValue();
        if (!v) return refuse("--" + name + " needs a value");
        o.extra.emplace_back(name, v);
    }

    try {
        // CallForHelp and CallForVersion derive from ParseError, so their handlers must stay ahead
        // of the general one, or asking for help would be refused with exit code 2.
        cli.parse(static_cast<int>(known.size()), known.data());
    } catch (const CLI::CallForHelp&) {
        result.output = cli.help();
        return result;
    } catch (const CLI::CallForVersion& e) {
        result.output = std::string(e.what()) + "\n";
        return result;
    } catch (const CLI::ParseError& e) {
        return refuse(e.what());
    }

    o.dataDir = raw.dataDir;
    o.assets = raw.assets;
    o.settings = raw.settings;
    o.hostConfig = raw.hostConfig;
    o.script = raw.script;
    o.headless = raw.headless;
    if (!raw.fixedDt.empty()) {
        char* end = nullptr;
        float f = std::strtof(raw.fixedDt.c_str(), &end);
        // Below a tenth of a millisecond a step is no frame at all, and the frame counts derived
        // from it stop fitting an int.
        if (!end || *end || !(f >= 0.0001f) || f > 1)
            return refuse("--fixed-dt wants seconds from 0.0001 to 1, not " + raw.fixedDt);
        o.fixedDt = f;
    }
    if (!raw.clock.empty()) {
        auto t = DateTime::ParseExact(raw.clock, "yyyy-MM-dd HH:mm:ss");
        if (!t) return refuse("--clock wants \"yyyy-MM-dd HH:mm:ss\", not " + raw.clock);
        o.clock = *t;
    }
    if (!raw.seed.empty()) {
        // strtoull would take "-1" as the largest number and quietly clamp one too long.
        bool digits =
            std::all_of(raw.seed.begin(), raw.seed.end(), [](char c) { return c >= '0' && c <= '9'; });
        char* end = nullptr;
        errno = 0;
        unsigned long long s = digits ? std::strtoull(raw.seed.c_str(), &end, 10) : 0;
        // 18446744073709551616, one past the largest value, passes the digit test and is caught by
        // ERANGE; errno is cleared beforehand because strtoull does not reset it on success.
        if (!digits || errno == ERANGE)
            return refuse("--seed wants a whole number from 0 to 18446744073709551615, not " + raw.seed);
        o.seed = s;
    }
    // Comes after the explicit paths are copied, so that they win over the defaults. Without
    // --assets the two paths stay as given, possibly empty.
    if (!o.assets.empty()) ApplyAssetDefaults(o);
    result.options = std::move(o);
    return result;
}

std::optional<AppOptions> ParseCommandLine(int argc, char** argv, std::string* error,
                                           const std::vector<std::string>& buildSettings) {
    CommandLine line = ReadCommandLine(argc, argv, buildSettings);
    // The one string carries a refusal's message or, when there is none, the help or version text;
    // it is emptied on success. A caller that must tell the two apart needs ReadCommandLine.
    if (error) *error = line.options ? std::string() : line.error.empty() ? line.output : line.error;
    return line.options;
}

// Fills in only paths that are still empty, so calling it again changes nothing.
void ApplyAssetDefaults(AppOptions& options) {
    if (options.settings.empty()) options.settings = options.assets + "/settings.json";
    if (options.hostConfig.empty()) options.hostConfig = options.assets + "/host.json";
}

}  // namespace eng
