#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "boot/Game.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "host/DesktopHost.h"

namespace {

// What an override must look like, for the settings that have a form; "" when it is fine. Keys are
// secrets: their values are never repeated.
std::string CheckOverride(const std::string& key, const std::string& value) {
    if (key == "Timeout") {
        bool digits =
            !value.empty() && value.size() <= 4 && value.find_first_not_of("0123456789") == std::string::npos;
        int seconds = digits ? std::stoi(value) : 0;
        if (seconds < 1 || seconds > 3600)
            return "--Timeout wants whole seconds from 1 to 3600, not " + value;
    } else if (key == "KEY") {
        if (value.size() != 16 && value.size() != 24 && value.size() != 32)
            return "--KEY wants a key of 16, 24 or 32 bytes";
    } else if (key == "saveKey") {
        if (value.size() != 32) return "--saveKey wants a key of 32 bytes";
    }
    return "";
}

int Refuse(const std::string& why) {
    std::fprintf(stderr, "pintu: %s (pintu --help lists the options)\n", why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    eng::CommandLine line = eng::ReadCommandLine(argc, argv, BuildSettingKeys());
    if (!line.options) {
        if (!line.error.empty()) return Refuse(line.error);
        std::fputs(line.output.c_str(), stdout);
        return line.exitCode;
    }
    eng::AppOptions& options = *line.options;
    for (const auto& [key, value] : options.extra)
        if (std::string why = CheckOverride(key, value); !why.empty()) return Refuse(why);

    // The assets: the folder given, or the first that holds them of the places a build tree, an
    // installed copy and a checkout put them.
    if (!options.assets.empty()) {
        if (!eng::Resources::IsRoot(options.assets))
            return Refuse("--assets " + options.assets + " holds no game assets (no Config/Config.json)");
    } else {
        std::error_code ec;
        auto candidates = eng::Resources::RootCandidates(eng::Resources::ProgramDir(),
                                                         std::filesystem::current_path(ec).string());
        auto found = eng::Resources::FindRoot(candidates);
        if (!found) {
            std::string looked;
            for (const auto& c : candidates) looked += (looked.empty() ? "" : ", ") + c;
            std::fprintf(stderr,
                         "pintu: no game assets found; looked in %s. --assets DIR says where they are.\n",
                         looked.c_str());
            return 1;
        }
        options.assets = *found;
        eng::ApplyAssetDefaults(options);
    }
    // Files named on the command line must be there; the defaults in the assets may be left out.
    std::string error;
    if (!eng::Settings::LoadChecked(options.settings, options.settings != options.assets + "/settings.json",
                                    options.extra, &error))
        return Refuse(error);
    std::error_code ec;
    bool defaultHostConfig = options.hostConfig == options.assets + "/host.json";
    if (!(defaultHostConfig && !std::filesystem::exists(options.hostConfig, ec)) &&
        !DesktopHost::ReadConfig(options.hostConfig, &error))
        return Refuse(error);

    if (options.seed) eng::Random::Seed(*options.seed);
    if (options.clock) eng::Clock::Set(*options.clock);
    std::string dataDir = options.dataDir.empty() ? eng::Prefs::DefaultDataDir() : options.dataDir;
    // A run with its own data folder keeps its log there too (tests, scripted runs).
    eng::Log::OpenFile((options.dataDir.empty() ? eng::Log::DefaultFolder() : options.dataDir) +
                       "/pintu.log");
    eng::Prefs::Open(dataDir);
    eng::Log::Stage("settings and store");
    int code = RunGame(options);
    eng::Http::Shutdown();
    eng::Prefs::Close();
    eng::Log::CloseFile();
    return code;
}
