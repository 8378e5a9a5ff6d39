// artgen: paints the game's pictures, UI atlas and sounds into a folder (normally assets/art).
//   artgen --out DIR [--jobs N]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "Generator.h"

// Parses the flags, hands the folder and job count to generateArt, then prints the file count and
// elapsed time; exits 2 on bad usage, 1 when generation fails.
int main(int argc, char** argv) {
    std::string out;
    // hardware_concurrency may return 0 when unknown, so that becomes 1; 16 cores give 4. An
    // explicit --jobs can exceed 4.
    int jobs = int(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    for (int i = 1; i < argc; ++i) {
        // A flag given last, without its value, falls through to the usage error.
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            out = argv[++i];
        else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc)
            jobs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: artgen --out DIR [--jobs N]\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: artgen --out DIR [--jobs N]\n");
        return 2;
    }
    auto t0 = std::chrono::steady_clock::now();
    if (!art::generateArt(out, jobs)) return 1;
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("artgen: %zu files in %s (%.2f s)\n", art::artFiles().size(), out.c_str(), s);
    return 0;
}
