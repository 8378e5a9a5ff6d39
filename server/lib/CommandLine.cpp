/*
 * Turns argv and one environment variable into either options to serve with or an exit code and a
 * text to print. The flags are bound to the fields of a local ServerOptions, so parsing writes
 * straight into it and a field keeps its default when its flag is absent. CLI11 signals help,
 * version and mistakes by throwing; each catch turns that into a returned CommandLine, so printing
 * and exiting are left to the caller. The key is checked last, and only a run that passes it gets
 * its options set.
 */
#include "lib/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cstdlib>

#ifndef PINTU_SERVER_VERSION
// A build that defines no version still compiles and reports this one.
#define PINTU_SERVER_VERSION "0.0.0"
#endif

namespace srv {

const char* const kServerVersion = PINTU_SERVER_VERSION;

namespace {

// Keeps an error on one line, as CommandLine::text promises. Each break becomes one space, so
// "a\r\nb" gets two spaces between the letters, and trailing spaces are dropped.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    ServerOptions o;
    CLI::App app(
        "pintu-server: the game server (the six messages, the version document and the table list).\n"
        "The built-in payload key is read from the environment variable PINTU_SERVER_KEY.",
        "pintu-server");
    app.set_version_flag("--version", std::string("pintu-server ") + kServerVersion,
                         "Print the version and exit");
    app.add_option("--port", o.port, "TCP port to listen on; 0 picks a free one (the log says which)")
        ->required()
        ->check(CLI::Range(0, 65535));
    // Only the presence of the value is checked here, not whether the database can be opened.
    app.add_option("--db", o.db, "Database: a SQLite file (made when missing) or a postgresql:// URI")
        ->required();
    app.add_option("--tables", o.tables,
                   "The game's table folder (assets/Config): withdrawal tiers, GET /tables.json")
        ->required()
        ->check(CLI::ExistingDirectory);
    app.add_option("--web", o.web,
                   "A folder served at / beside the messages (the game built for the browser)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--host", o.host, "Address to listen on")->capture_default_str();
    app.add_option("--doc-version", o.version, "Version of GET /version.json")
        ->capture_default_str()
        ->check(CLI::Range(0, 999999999));
    app.add_option("--update-type", o.updateType, "UpdateType of GET /version.json")
        ->capture_default_str()
        ->check(CLI::Range(0, 999999999));
    // Left empty, GameServer::Document builds the address for each request from its Host header.
    app.add_option("--update-url", o.updateUrl,
                   "UpdateURL of GET /version.json (default: this server's /tables.json)");
    app.add_option("--audit", o.audit, "Audit of GET /version.json")
        ->capture_default_str()
        ->check(CLI::Range(0, 1));
    app.add_option("--geo-country", o.geoCountry, "Country that GET /json/ answers")->capture_default_str();
    app.add_option("--threads", o.threads,
                   "Threads that run the HTTP connections (all of them, however many)")
        ->capture_default_str()
        ->check(CLI::Range(1, 256));
    app.add_option("--workers", o.workers, "Threads that answer the messages (they wait on the store)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    // GameServer cuts the seconds to whole milliseconds, so the lower bound of 0.001 keeps this
    // limit and the next from becoming zero.
    app.add_option("--header-timeout", o.headerTimeoutSeconds,
                   "Seconds a request's headers may take, from the connection or the request's first byte")
        ->capture_default_str()
        ->check(CLI::Range(0.001, 3600.0));
    app.add_option("--body-timeout", o.bodyTimeoutSeconds,
                   "Seconds a request's body may take after its headers (and its answer to be taken)")
        ->capture_default_str()
        ->check(CLI::Range(0.001, 3600.0));
    app.add_option("--keep-alive", o.keepAliveSeconds,
                   "Seconds an idle connection is kept for its next request; 0 closes it after each answer")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    app.add_option("--max-connections", o.maxConnections,
                   "Open connections at most; past it new ones are accepted and closed at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));

    // Starts with exit code 0 and no options, so the help and version paths need to set only the
    // text.
    CommandLine out;
    try {
        // CLI11 takes a mutable argv; it does not write to it.
        app.parse(argc, const_cast<char**>(argv));
    } catch (const CLI::CallForHelp&) {
        out.text = app.help();
        return out;
    } catch (const CLI::CallForVersion& e) {
        out.text = std::string(e.what()) + "\n";
        return out;
    } catch (const CLI::ParseError& e) {
        // CLI11 derives its help and version signals from ParseError too, so this catch has to
        // stay after theirs or --help would exit with 2.
        out.exitCode = 2;
        out.text = "pintu-server: " + OneLine(e.what()) + " (see --help)\n";
        return out;
    }
    // A variable that is set but empty counts as unset and leaves the key from ServerOptions in
    // place.
    if (const char* key = std::getenv("PINTU_SERVER_KEY"); key && *key) o.key = key;
    if (o.key.size() != 16 && o.key.size() != 24 && o.key.size() != 32) {
        // The cipher refuses such a key, which would fail every message once the server runs.
        out.exitCode = 2;
        out.text = "pintu-server: PINTU_SERVER_KEY must be 16, 24 or 32 bytes long, not " +
                   std::to_string(o.key.size()) + "\n";
        return out;
    }
    out.options = o;
    return out;
}

}  // namespace srv
