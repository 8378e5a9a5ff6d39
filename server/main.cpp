// pintu-server: the game server. Serves until SIGINT or SIGTERM.
#include <malloc.h>
#include <sys/resource.h>

#include <csignal>
#include <iostream>

#include "lib/CommandLine.h"
#include "lib/GameServer.h"
#include "lib/Payouts.h"
#include "lib/Storage.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "payouts")
        return srv::RunPayouts(argc - 1, argv + 1, std::cout, std::cerr);
    // Every request allocates and frees a few kilobytes on its worker's heap; glibc would hand the
    // free top of each heap back to the system again and again, and every such madvise stops all
    // the process's threads for a TLB flush. Keep up to 64 MiB instead.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    srv::CommandLine cl = srv::ParseCommandLine(argc, argv);
    if (!cl.options) {
        (cl.exitCode == 0 ? std::cout : std::cerr) << cl.text << std::flush;
        return cl.exitCode;
    }
    const srv::ServerOptions& options = *cl.options;
    // Every connection is a descriptor: take as many as the system allows this process.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 &&
        files.rlim_cur < static_cast<rlim_t>(options.maxConnections) + 64)
        std::cerr << "pintu-server: warning: " << files.rlim_cur
                  << " descriptors allowed, fewer than --max-connections " << options.maxConnections
                  << " needs" << std::endl;
    // Signals are taken by sigwait below, not by a handler racing the worker threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    try {
        srv::GameTables tables = srv::GameTables::Load(options.tables);
        auto storage = srv::OpenStorage(options.db);
        srv::GameServer server(options, std::move(tables), std::move(storage));
        if (server.Start() < 0) {
            std::cerr << "pintu-server: cannot listen on " << options.host << ":" << options.port
                      << std::endl;
            return 1;
        }
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "pintu-server: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
