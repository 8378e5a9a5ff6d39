#pragma once
// Everything pintu-server is told at start: from its command line (CommandLine.h), the tests or
// the benchmarks.
#include <string>

namespace srv {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::string db;
    std::string tables;
    std::string web;  // a folder served at / (the game built for the browser); empty: none
    // GET /version.json
    int version = 1;
    int updateType = 1;
    std::string updateUrl;  // empty: this server's own /tables.json
    int audit = 0;
    std::string geoCountry = "China";
    // HTTP: time-outs of a connection (see HttpServer.h), its limits and the threads.
    double headerTimeoutSeconds = 10;
    double bodyTimeoutSeconds = 10;
    double keepAliveSeconds = 5;  // an idle connection is closed after this long (0: after its answer)
    int maxConnections = 16384;
    int threads = 4;    // io threads, which hold every connection
    int workers = 128;  // threads that answer the messages, which wait on the store
    // The built-in payload key of "connect" and "checkaudit"; from PINTU_SERVER_KEY, else the
    // key the game ships with. Never taken from the command line, where every user can read it.
    std::string key = "d5c39fa26e7b4c18";
};

}  // namespace srv
