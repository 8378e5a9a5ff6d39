#pragma once
// A throwaway PostgreSQL server for the tests of one program: initdb into a temporary folder on
// first use, the server on a socket folder of its own (so no port can be taken by anyone else),
// stopped and removed when the program ends. Each test takes a fresh database of it. The server
// will not run as root, so under root (as CI runs) it runs as "nobody".
//
// The binaries are PostgreSQL's (Debian: postgresql-15, /usr/lib/postgresql/15/bin); PINTU_PG_BIN
// names another folder.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

class PgCluster {
  public:
    // The program's server, started on the first call; throws std::runtime_error (with the
    // server's own words) when it cannot start.
    static PgCluster& Get() {
        static PgCluster cluster;
        return cluster;
    }

    // A new, empty database; its connection URI.
    std::string NewDatabase() {
        static std::atomic<int> n{0};
        std::string name = "t" + std::to_string(n++);
        Admin("CREATE DATABASE " + name);
        return Uri(name);
    }
    std::string Uri(const std::string& database) const {
        return "postgresql://pintu@/" + database + "?host=" + _dir.string() + "&port=5432";
    }
    // Runs fixed SQL on a database (for tests that set a stored value by hand).
    static void Exec(const std::string& uri, const std::string& sql) {
        PGconn* c = PQconnectdb(uri.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        std::string why = PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        if (!ok) throw std::runtime_error(sql + ": " + why);
    }

    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

  private:
    PgCluster() {
        std::string bin = BinDir();
        char tmpl[] = "/tmp/pintu-pg-XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("pg: no temporary folder");
        _dir = tmpl;
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("nobody");
            if (!pw) throw std::runtime_error("pg: running as root and there is no user nobody");
            _uid = pw->pw_uid;
            _gid = pw->pw_gid;
            if (::chown(tmpl, _uid, _gid) != 0)
                throw std::runtime_error("pg: cannot hand the folder to nobody");
        }
        std::string data = (_dir / "data").string();
        std::string initLog = (_dir / "initdb.log").string();
        int rc = Wait(Spawn({bin + "/initdb", "-D", data, "-U", "pintu", "-A", "trust", "--no-sync", "-E",
                             "UTF8", "--locale=C"},
                            initLog, nullptr));
        if (rc != 0)
            throw std::runtime_error("pg: initdb failed (" + std::to_string(rc) + "): " + Slurp(initLog));
        // Quick and throwaway: nothing is synced (the server's durability is PostgreSQL's own).
        int err[2];
        if (::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pg: no pipe");
        _postgres = Spawn({bin + "/postgres", "-D", data, "-k", _dir.string(), "-p", "5432", "-c",
                           "listen_addresses=", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
                           "full_page_writes=off", "-c", "max_connections=200", "-c", "lc_messages=C"},
                          "", &err[1]);
        ::close(err[1]);
        _reader = std::thread([this, fd = err[0]] { ReadLog(fd); });
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return _ready || _ended; });
        if (!_ready) {
            std::string log = _log;
            lock.unlock();
            Stop();
            throw std::runtime_error("pg: the server did not start: " + log);
        }
    }
    ~PgCluster() { Stop(); }

    void Stop() {
        if (_postgres > 0) {
            ::kill(_postgres, SIGINT);  // fast shutdown: ends the sessions, writes nothing more
            Wait(_postgres);
            _postgres = -1;
        }
        if (_reader.joinable()) _reader.join();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }

    void Admin(const std::string& sql) { Exec(Uri("postgres"), sql); }

    // The server's log, read until it ends; "ready" once it accepts connections.
    void ReadLog(int fd) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
            if (n <= 0) continue;
            std::lock_guard lock(_mutex);
            _log.append(buf, static_cast<size_t>(n));
            if (!_ready && _log.find("database system is ready to accept connections") != std::string::npos) {
                _ready = true;
                _changed.notify_all();
            }
            if (_log.size() > (1 << 20)) _log.erase(0, _log.size() - (1 << 19));
        }
        ::close(fd);
        std::lock_guard lock(_mutex);
        _ended = true;
        _changed.notify_all();
    }

    static std::string BinDir() {
        if (const char* b = std::getenv("PINTU_PG_BIN"); b && *b) return b;
        std::string best;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(e.path() / "bin" / "initdb") && e.path().string() > best)
                best = e.path().string();
        if (best.empty())
            throw std::runtime_error("pg: no PostgreSQL server installed (scripts/deps installs it)");
        return best + "/bin";
    }

    // Starts argv[0] as the cluster's user, its output into logFile or the pipe end *stderrFd.
    // The child asks to be ended should this program die first, so no server outlives a crash.
    pid_t Spawn(const std::vector<std::string>& args, const std::string& logFile, const int* stderrFd) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int out = stderrFd ? ::dup(*stderrFd)
                           : ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0) throw std::runtime_error("pg: cannot open " + logFile);
        pid_t parent = ::getpid();
        pid_t pid = ::fork();
        if (pid == 0) {
            // Only async-signal-safe calls from here on.
            int devnull = ::open("/dev/null", O_RDONLY);
            ::dup2(devnull, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            if (_uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(_gid) != 0 || ::setuid(_uid) != 0))
                _exit(126);
            ::prctl(PR_SET_PDEATHSIG, SIGQUIT);  // after setuid, which clears it
            if (::getppid() != parent) _exit(125);
            ::execv(argv[0], argv.data());
            _exit(127);
        }
        ::close(out);
        if (pid < 0) throw std::runtime_error("pg: cannot start " + args[0]);
        return pid;
    }
    static int Wait(pid_t pid) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    static std::string Slurp(const std::string& path) {
        std::string s;
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
            std::fclose(f);
        }
        return s;
    }

    std::filesystem::path _dir;
    uid_t _uid = 0;
    gid_t _gid = 0;
    pid_t _postgres = -1;
    std::thread _reader;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::string _log;
    bool _ready = false;
    bool _ended = false;
};

}  // namespace servertest
