#include <cstdio>
#include <string>

#include "boot/Game.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Settings.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = eng::ParseCommandLine(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "pintu: %s\n", error.c_str());
        std::fprintf(
            stderr,
            "usage: pintu [--data-dir DIR] [--assets DIR] [--settings FILE] [--host-config FILE]\n"
            "             [--headless] [--fixed-dt SECONDS] [--clock \"yyyy-MM-dd HH:mm:ss\"] [--seed N]\n"
            "             [--script FILE]\n");
        return 2;
    }
    if (options->seed) eng::Random::Seed(*options->seed);
    if (options->clock) eng::Clock::Set(*options->clock);
    eng::Settings::Load(options->settings, options->extra);
    eng::Prefs::Open(options->dataDir.empty() ? eng::Prefs::DefaultDataDir() : options->dataDir);
    eng::Log::Stage("settings and store");
    int code = RunGame(*options);
    eng::Http::Shutdown();
    eng::Prefs::Close();
    return code;
}
