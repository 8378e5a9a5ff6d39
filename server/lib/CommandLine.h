#pragma once
// pintu-server's command line.
#include <optional>
#include <string>

#include "lib/ServerOptions.h"

namespace srv {

// The server's own version, printed by --version.
extern const char* const kServerVersion;

struct CommandLine {
    std::optional<ServerOptions> options;  // set: serve with these
    int exitCode = 0;                      // otherwise: exit at once with this code
    std::string text;  // the help or the version (exit 0), or one line naming the problem (exit 2)
};

// Reads argv (argv[0] is the program). The built-in payload key comes from PINTU_SERVER_KEY.
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace srv
